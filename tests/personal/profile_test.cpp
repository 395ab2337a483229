// The profile and its editor: the eight lines, what "提交" sends, the region
// lists, the birthday sheet, the typed limits, the avatar upload and the
// way to binding.
#include "PersonalFixture.h"

#include "DemoMember.h"
#include "common/controls/CommonPickerView.h"
#include "common/controls/CustomButton.h"
#include "common/views/IconImageView.h"
#include "personal/MemberProfile.h"
#include "personal/profile/DatePickerView.h"
#include "personal/profile/EditInfoCell.h"
#include "personal/profile/EditInfoViewController.h"
#include "personal/profile/EditPhoneNumViewController.h"
#include "personal/profile/PersonalInfoCell.h"
#include "personal/profile/PersonalInfoViewController.h"
#include "personal/profile/RegionChoice.h"
#include "platform/overlay/ActionSheet.h"
#include "platform/overlay/PickerView.h"
#include "platform/services/ImagePicker.h"
#include "platform/table/TableView.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/KeyboardNavigation.h"
#include "platform/ui/NavigationController.h"
#include "platform/NotificationCenter.h"
#include "support/HeldReader.h"

#include <QAccessible>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QJsonArray>
#include <QPushButton>
#include <QTest>
#include <QTextBoundaryFinder>

using personaltest::PersonalTest;
using shopserver::Reply;
using testsupport::waitUntil;

namespace {

// Drives the member profile screens against a scripted shop server. Each case logs in and pushes
// PersonalInfoViewController or EditInfoViewController onto the fixture's navigation stack. It
// then works rows, pickers, sheets and text fields as a user would, and checks the recorded
// requests, the tips, the posted notifications and the stored demo profile. The ProfileTest
// helpers share the fixture's server, nav and window. openEditor needs a prior login because it
// reads the signed-in member's stored profile, and tapRegion and submit wait on request counts so
// each step sees the server's answer before the next begins.
const QString kProfile = QStringLiteral("member/profile");
const QString kPortrait = QStringLiteral("member/portrait");
const QString kRegions = QStringLiteral("home/get_city");
const QString kNoNickname = QStringLiteral("13700137000"); // the demo member without a nickname
// Logged in with kNoNickname, this opens the cases whose expected parameters are the empty `bare`
// map, so the editor's nothing-stored path is exercised.
const QString kNoNicknamePassword = QStringLiteral("888888");

// Gathers the steps the cases repeat; each helper reads the fixture's server, nav or window, so it
// works only after PersonalTest has set them up.
class ProfileTest : public PersonalTest {
protected:
    void TearDown() override
    {
        // Scripted picks are cleared before the base tear-down so a picture one case left unused
        // is not handed to the image picker in the next.
        ImagePicker::setScriptedPicks({});
        PersonalTest::TearDown();
    }

public:
    // Used by the cases' own steps, too.

    MemberProfile memberProfile()
    {
        // Reads the profile straight from the demo data rather than over the network, so it shows
        // what the server has stored; an unknown user id gives a MemberProfile built on an empty
        // object.
        const QString userId = UserEntityPart::getInstance().getUserId();
        return MemberProfile(shopserver::demomember::profileOf(server.demo(), userId).value_or(QJsonObject()));
    }

    // The editor for the signed-in member, its stored region looked up.
    EditInfoViewController* openEditor(const QString& unreadKey = QString())
    {
        auto* editor = new EditInfoViewController;
        // Removing unreadKey makes the editor see a profile without that field, as when the
        // profile reply lacked it.
        QJsonObject profile = memberProfile().record();
        profile.remove(unreadKey);
        editor->setPersonalInfoDict(MemberProfile(profile));
        nav->pushViewController(editor, false);
        // Waiting for the stored region names to be resolved keeps later region taps from landing
        // while the lookup is still running.
        EXPECT_TRUE(waitUntil([&] { return !editor->region()->isResolving(); }));
        EXPECT_TRUE(settled());
        return editor;
    }

    EditInfoCell* editRow(EditInfoViewController* editor, int row)
    {
        // All editor rows sit in section 0; qobject_cast gives null when the cell there is not an
        // EditInfoCell.
        return qobject_cast<EditInfoCell*>(editor->tableView()->cellForRow({0, row}));
    }

    CommonPickerView* topPicker()
    {
        const QList<CommonPickerView*> pickers = CommonPickerView::visiblePickers(window);
        // The last picker listed is taken as the one on top; null means none is showing.
        return pickers.isEmpty() ? nullptr : pickers.last();
    }

    // Taps a region button and waits for its list.
    CommonPickerView* tapRegion(EditInfoViewController* editor, int tag)
    {
        // Success is judged by the region request count growing, so a tap that only shows a tip
        // returns null after two seconds instead of handing back a picker left from an earlier
        // step.
        const int before = server.requestCount(kRegions);
        editor->region()->buttonClicked(tag);
        if (!waitUntil([&] { return server.requestCount(kRegions) > before; }, 2000))
            return nullptr;
        // The list is in once the overlay of its load is down.
        EXPECT_TRUE(waitUntil([&] { return !editor->isLoading(); }));
        return topPicker();
    }

    // Turns the picker to the row named `name` (as a finger would) and takes it.
    void choose(CommonPickerView* picker, const QString& name)
    {
        ASSERT_TRUE(picker);
        // The row is the index of name in the picker's data, so name must match a listed entry
        // exactly.
        const int row = int(picker->data().indexOf(name));
        ASSERT_GE(row, 0) << name.toStdString();
        // Spinning and then clicking the sure button mimics a scroll followed by "确定"; the region
        // test shows that spinning alone chooses nothing.
        picker->pickerView()->spinToRow(row);
        picker->sureButton()->click();
    }

    void submit(EditInfoViewController* editor)
    {
        // The count taken before the click lets answered wait for exactly one new profile request.
        const int before = server.requestCount(kProfile);
        // The QPointer turns null if the editor is deleted after an accepted submit pops it, so
        // the loading wait still ends.
        QPointer<EditInfoViewController> guard(editor);
        editor->submitButton()->click();
        ASSERT_TRUE(answered(kProfile, before + 1));
        ASSERT_TRUE(waitUntil([&] { return !guard || !guard->isLoading(); }));
    }
};

// Types as a keyboard would, Chinese included.
// One key event per character, as a keyboard or an input method sends an emoji.
void type(QLineEdit* field, const QString& text)
{
    // Grapheme boundaries keep a surrogate pair, or an emoji with its modifier, in one event. For
    // "a😀" the finder gives ends 1 and 3, so two events carry "a" and "😀"; the loop stops when
    // toNextBoundary returns -1.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype start = 0, end; (end = finder.toNextBoundary()) > 0; start = end) {
        const QString ch = text.mid(start, end - start);
        // With Key_unknown and no modifier, only the event's text reaches the field, as an input
        // method's commit would.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, ch);
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, ch);
        QApplication::sendEvent(field, &release);
    }
}

// Same lookup as memberProfile but for any user id, used where the raw JSON is compared or a given
// id is read back.
QJsonObject storedProfile(shopserver::ShopServer& server, const QString& userId)
{
    return shopserver::demomember::profileOf(server.demo(), userId).value_or(QJsonObject());
}

} // namespace

TEST_F(ProfileTest, ProfileShowsEightLinesFromTheProfileItIsGivenOrThatComesLater)
{
    const QJsonObject data{{"portrait", "avatar.png"},
                           {"nickname", "禾小悦"},
                           {"gender", "女"},
                           {"birthday", "1991-06-18"},
                           {"phone_mob", "13800138000"},
                           {"email", ""},
                           {"addressAreas", "广东省;深圳市;南山区"},
                           {"address", "高新南七道12号"}};
    struct Case {
        const char* name;
        // Opened on no profile: the member's profile is asked for after the
        // login, and the screen can be open before it comes.
        bool late;
    };
    const Case cases[] = {{"GivenAtThePush", false}, {"ComesAfterThePush", true}};
    const QStringList titles{"头像", "用户名", "性别", "生日", "手机", "邮箱", "地址", "详细地址"};
    // The avatar row shows no text, the empty email stays empty, and addressAreas has each ';'
    // shown as a space with a trailing one kept, so "广东省;深圳市;南山区" becomes "广东省 深圳市 南山区 ".
    const QStringList infos{"", "禾小悦", "女", "1991-06-18", "13800138000", "", "广东省 深圳市 南山区 ", "高新南七道12号"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* screen = new PersonalInfoViewController;
        // The late case starts from an empty MemberProfile, so the screen must take up the profile
        // when a later MemberProfile::request answers.
        screen->setDataInfo(c.late ? MemberProfile() : MemberProfile(data));
        nav->pushViewController(screen, false);
        auto line = [&](int row) {
            auto* cell = qobject_cast<PersonalInfoCell*>(screen->tableView()->cellForRow({0, row}));
            return cell ? cell->infoLabel()->text() : QStringLiteral("(no cell)");
        };
        if (c.late) {
            EXPECT_TRUE(line(1).isEmpty());
            const int before = server.requestCount("member");
            // The next "member" request answers with data; the request is fired with the counter
            // as its context, not by the screen, and the screen is still expected to show its
            // lines.
            server.scriptOnce("member", Reply::json(QJsonObject{{"status", 1}, {"data", data}}));
            // The me tab's load.
            MemberProfile::request(&counter, {}, {});
            ASSERT_TRUE(answered("member", before + 1));
        }
        ASSERT_EQ(screen->tableView()->numberOfRows(0), 8);
        for (int i = 0; i < 8; ++i) {
            SCOPED_TRACE(i);
            auto* cell = qobject_cast<PersonalInfoCell*>(screen->tableView()->cellForRow({0, i}));
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->titleLabel()->text(), titles.at(i));
            EXPECT_EQ(cell->infoLabel()->text(), infos.at(i));
            // Only row 0 shows its header icon.
            EXPECT_EQ(cell->headerIcon()->isVisible(), i == 0);
        }
        // An address of fewer than five parts shows no picture.
        auto* avatar = qobject_cast<PersonalInfoCell*>(screen->tableView()->cellForRow({0, 0}));
        EXPECT_TRUE(RemoteImageLoader::imageURL(avatar->headerIcon()).isEmpty());
        EXPECT_TRUE(avatar->headerIcon()->image().isNull());

        // With a profile in hand, editButtonClicked pushes the editor at once; sex() gives "2" for
        // "女", the same gender code the submit cases expect for the demo member.
        screen->editButtonClicked();
        auto* editor = qobject_cast<EditInfoViewController*>(nav->topViewController());
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->callName(), "禾小悦");
        EXPECT_EQ(editor->detailAddress(), "高新南七道12号");
        EXPECT_EQ(editor->sex(), "2") << "the profile's own gender";
        nav->popToRootViewController(false);
    }
}

// 编辑 on no profile waits for one; if another screen's load brings one
// first and 编辑 is pressed again, the waited-for one opens no second editor.
TEST_F(ProfileTest, AProfileThatComesTwiceOpensOneEditor)
{
    const QJsonObject data{{"nickname", "禾小悦"}, {"address", "高新南七道12号"}};
    auto* screen = new PersonalInfoViewController;
    screen->setDataInfo(MemberProfile());
    nav->pushViewController(screen, false);

    // Holding the first load keeps it open so a second load can finish ahead of it.
    Reply held = Reply::json(QJsonObject{{"status", 1}, {"data", data}});
    held.hold = true;
    server.scriptOnce("member", held);
    const int before = server.requestCount("member");
    screen->editButtonClicked();
    // One held "member" request shows that the edit press sent its load and is waiting on it.
    ASSERT_TRUE(waitUntil([&] { return server.heldCount("member") == 1; }));
    EXPECT_TRUE(screen->isLoading());

    server.scriptOnce("member", Reply::json(QJsonObject{{"status", 1}, {"data", data}}));
    bool loaded = false;
    // This second load answers at once, giving the screen a profile while the first is still held.
    MemberProfile::request(&counter, [&](const MemberProfile&) { loaded = true; }, {}); // the me tab's load
    ASSERT_TRUE(waitUntil([&] { return loaded; }));
    // before + 2 counts the held load and this one.
    EXPECT_EQ(server.requestCount("member"), before + 2);
    screen->editButtonClicked();
    auto* editor = qobject_cast<EditInfoViewController*>(nav->topViewController());
    ASSERT_TRUE(editor);

    // Releasing the held reply must push nothing more: the stack stays at three, the fixture's
    // root, the profile screen and the one editor.
    ASSERT_TRUE(server.release("member"));
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
    EXPECT_EQ(nav->topViewController(), editor) << "a second editor was pushed";
    EXPECT_EQ(nav->viewControllers().size(), 3);
    nav->popToRootViewController(false);
}

TEST_F(ProfileTest, SubmitSendsTheCurrentValuesAndOnlyAnAcceptedOneLeaves)
{
    struct Case {
        const char* name;
        QString user, password;
        // Left empty for cases that submit the profile as it was loaded.
        std::function<void(ProfileTest*, EditInfoViewController*)> change;
        QVariantMap sent;             // parameters other than the unchanged ones
        std::optional<Reply> refusal; // the server's answer when it refuses
        // The member's profile cannot be read: the editor is reached from
        // "我的资料" opened on no profile.
        bool profileUnread = false;
        // A key the profile reply lacked: the editor shows it empty and
        // must not send that empty value over the stored one.
        const char* unreadKey = "";
    };
    // What the demo member's stored profile is expected to give the editor; region_id "2768" goes
    // with the stored region_name, as the region test confirms when "南山区" is chosen.
    const QVariantMap member{{"nickName", "禾小悦"},
                             {"gender", "2"},
                             {"birthday", "1991-06-18"},
                             {"region_id", "2768"},
                             {"address", "科技园南区高新南七道12号"},
                             {"region_name", "广东省;深圳市;南山区"}};
    // What the member with nothing stored sends: every field empty except gender, which is "0".
    const QVariantMap bare{{"nickName", ""}, {"gender", "0"}, {"birthday", ""},
                           {"region_id", ""}, {"address", ""}, {"region_name", ""}};
    const QString demo = testsupport::kDemoUser;
    const QString pass = testsupport::kDemoPassword;
    const Case cases[] = {
        {"Unchanged", demo, pass, {}, member, std::nullopt},
        // Nothing stored: no placeholder names and no gender left empty.
        {"NothingStored", kNoNickname, kNoNicknamePassword, {}, bare, std::nullopt},
        {"Gender", demo, pass,
         [](ProfileTest* t, EditInfoViewController* e) {
             e->didSelectRow(EditInfoCell::GenderRow);
             t->choose(t->topPicker(), "男");
         },
         {{"gender", "1"}}, std::nullopt},
        {"Birthday", demo, pass,
         [](ProfileTest*, EditInfoViewController* e) {
             e->didSelectRow(EditInfoCell::BirthdayRow);
             DatePickerView* sheet = DatePickerView::visibleSheets().value(0);
             ASSERT_TRUE(sheet);
             // The picked day is expected in yyyy-MM-dd form, "1990-02-28".
             sheet->datePicker()->spinToDate(QDate(1990, 2, 28));
             sheet->completeButton()->click();
         },
         {{"birthday", "1990-02-28"}}, std::nullopt},
        {"Nickname", kNoNickname, kNoNicknamePassword,
         [](ProfileTest* t, EditInfoViewController* e) {
             // Typed for the member with no nickname, whose nickname field is open.
             type(t->editRow(e, EditInfoCell::NicknameRow)->contentTextField(), "dan");
         },
         {{"nickName", "dan"}}, std::nullopt},
        {"Address", demo, pass,
         [](ProfileTest* t, EditInfoViewController* e) {
             QLineEdit* field = t->editRow(e, EditInfoCell::AddressRow)->contentTextField();
             // selectAll makes the typed text replace the stored address instead of being added to
             // it.
             field->selectAll();
             type(field, "深南大道1号");
         },
         {{"address", "深南大道1号"}}, std::nullopt},
        {"Region", demo, pass,
         [](ProfileTest* t, EditInfoViewController* e) {
             // Only the district changes, so region_name keeps the stored province and city names
             // and region_id becomes the new district's id.
             t->choose(t->tapRegion(e, RegionChoice::District), "福田区");
         },
         {{"region_id", "2766"}, {"region_name", "广东省;深圳市;福田区"}}, std::nullopt},
        // "确定" on a wheel left alone keeps what the member has.
        {"GenderConfirmedUntouched", demo, pass,
         [](ProfileTest* t, EditInfoViewController* e) {
             e->didSelectRow(EditInfoCell::GenderRow);
             ASSERT_TRUE(t->topPicker());
             t->topPicker()->sureButton()->click();
         },
         {}, std::nullopt},
        {"RegionConfirmedUntouched", demo, pass,
         [](ProfileTest* t, EditInfoViewController* e) {
             // Levels are opened and confirmed in order, province first, because a level's list
             // needs its parent chosen; nothing is spun, so nothing beyond the stored values is
             // expected.
             for (RegionChoice::Level level : {RegionChoice::Province, RegionChoice::City, RegionChoice::District}) {
                 CommonPickerView* picker = t->tapRegion(e, level);
                 ASSERT_TRUE(picker);
                 picker->sureButton()->click();
             }
         },
         {}, std::nullopt},
        {"Refused", demo, pass,
         [](ProfileTest* t, EditInfoViewController* e) {
             e->didSelectRow(EditInfoCell::GenderRow);
             t->choose(t->topPicker(), "保密");
         },
         {{"gender", "0"}}, Reply::json(QJsonObject{{"status", 0}, {"msg", "资料保存失败"}})},
        // Built on the empty profile, the editor once sent every field empty
        // and the stored address was lost.
        {"ProfileUnread", demo, pass, {}, {}, std::nullopt, true},
        {"AddressUnread", demo, pass, {}, {}, std::nullopt, false, "address"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the demo data as shipped.
        ASSERT_TRUE(server.demo().load(shopserver::DemoShop::bundledDataFile()));
        clock().advance(5);
        logIn(c.user, c.password);
        // Cleared after the login so only this case's notifications are compared.
        posted.clear();
        if (c.profileUnread) {
            const QJsonObject stored = storedProfile(server, UserEntityPart::getInstance().getUserId());
            const int reads = server.requestCount("member");
            const int sent = server.requestCount(kProfile);
            // script rather than scriptOnce keeps every "member" read failing until clearScripts,
            // so both the edit press and the first submit see "busy".
            server.script("member", Reply::json(QJsonObject{{"status", 0}, {"msg", "busy"}}));
            auto* profile = new PersonalInfoViewController;
            nav->pushViewController(profile, false);
            clearTips();
            profile->editButtonClicked();
            EXPECT_TRUE(answered("member", reads + 1));
            EXPECT_EQ(nav->topViewController(), profile) << "no editor without the profile";
            EXPECT_TRUE(tips().contains(QStringLiteral("资料加载失败,请稍后再试")));
            // However it is reached, an editor on no profile sends nothing:
            // "提交" asks for the profile again.
            if (nav->topViewController() == profile) {
                auto* editor = new EditInfoViewController;
                nav->pushViewController(editor, false);
            }
            auto* editor = qobject_cast<EditInfoViewController*>(nav->topViewController());
            ASSERT_TRUE(editor);
            clearTips();
            editor->submitButton()->click();
            // The submit must only re-read the profile: no profile request, stored data unchanged
            // and no RefreshInfo.
            EXPECT_TRUE(answered("member", reads + 2));
            EXPECT_EQ(server.requestCount(kProfile), sent);
            EXPECT_EQ(storedProfile(server, UserEntityPart::getInstance().getUserId()), stored);
            EXPECT_FALSE(posted.contains("RefreshInfo"));
            // Once the profile comes, the editor shows it; what it shows is
            // sent by the next "提交" only.
            server.clearScripts();
            clearTips();
            const int readsBefore = server.requestCount("member");
            editor->submitButton()->click();
            EXPECT_TRUE(answered("member", readsBefore + 1));
            EXPECT_EQ(editor->detailAddress(), stored.value("address").toString());
            EXPECT_EQ(server.requestCount(kProfile), sent);
            nav->popToRootViewController(false);
            continue;
        }
        EditInfoViewController* editor = openEditor(QString::fromUtf8(c.unreadKey));
        if (c.change)
            c.change(this, editor);
        ASSERT_TRUE(settled());
        if (c.refusal)
            server.scriptOnce(kProfile, *c.refusal);
        clearTips();
        submit(editor);

        // expected starts from what the member has, takes the case's changes over it and drops the
        // unread key. Region on the demo member gives region_id "2766" and region_name
        // "广东省;深圳市;福田区", the rest as in member.
        const QVariantMap before = c.user == demo ? member : bare;
        QVariantMap expected = before;
        for (auto it = c.sent.begin(); it != c.sent.end(); ++it)
            expected.insert(it.key(), it.value());
        expected.remove(QString::fromUtf8(c.unreadKey));
        const shopserver::Request request = server.lastRequest(kProfile);
        for (auto it = expected.begin(); it != expected.end(); ++it)
            EXPECT_EQ(request.param(it.key()), it.value().toString()) << it.key().toStdString();
        EXPECT_FALSE(request.param("request_key").isEmpty());
        // Counting all parameters also catches an unread key sent empty, since it was removed from
        // expected.
        EXPECT_EQ(request.params().size(), expected.size() + 4) << "and the token, app, act and the submit's key";

        if (c.refusal) {
            // The server's message is the only tip, and the refused gender stays shown in the
            // editor.
            EXPECT_EQ(tips(), QStringList{"资料保存失败"});
            EXPECT_EQ(nav->topViewController(), editor) << "the edits stay";
            EXPECT_EQ(editor->sexName(), "保密");
            EXPECT_FALSE(posted.contains("RefreshInfo"));
            nav->popToRootViewController(false);
        } else {
            EXPECT_EQ(tips(), QStringList{"修改成功"});
            // An accepted submit returns to the root and posts RefreshInfo.
            EXPECT_EQ(nav->topViewController(), root);
            EXPECT_EQ(posted, QStringList{"RefreshInfo"});
            // The member as the server now has it; what was not sent is
            // kept as it was.
            const MemberProfile stored = memberProfile();
            const std::pair<const char*, QString> values[] = {{"nickName", stored.nickname()},
                                                              {"birthday", stored.birthday()},
                                                              {"address", stored.address()},
                                                              {"region_name", stored.addressAreas()}};
            // Each field is compared with expected when it was sent and with the starting values
            // otherwise; for AddressUnread this checks the stored address outlives a submit that
            // left it out.
            for (const auto& [parameter, value] : values)
                EXPECT_EQ(value, (expected.contains(parameter) ? expected : before).value(parameter).toString())
                    << parameter;
        }
    }
}

TEST_F(ProfileTest, RegionLevelsComeOneAtATimeAndOnlyConfirmedRowsCount)
{
    // The member with nothing stored, so no lookup runs and every level starts blank.
    logIn(kNoNickname, kNoNicknamePassword);
    EditInfoViewController* editor = openEditor();
    RegionChoice* region = editor->region();
    // "省" is the province button's text while no province is chosen.
    EXPECT_EQ(editRow(editor, EditInfoCell::RegionRow)->provinceButton()->text(), "省");
    EXPECT_EQ(server.requestCount(kRegions), 0) << "nothing stored, nothing to look up";

    region->buttonClicked(RegionChoice::City);
    // City before province only tips.
    EXPECT_EQ(tips(), QStringList{"请先选择省"});
    clearTips();

    CommonPickerView* provinces = tapRegion(editor, RegionChoice::Province);
    ASSERT_TRUE(provinces);
    // parent_id "0" asks for the top-level list.
    EXPECT_EQ(server.lastRequest(kRegions).param("parent_id"), "0");
    EXPECT_EQ(provinces->titleNameLabel()->text(), "选择省份");
    EXPECT_TRUE(provinces->data().contains("广东省"));
    // Rows the wheel passes over are not choices; closing without "确定"
    // chooses nothing.
    provinces->pickerView()->spinToRow(3);
    provinces->pickerView()->spinToRow(5);
    EXPECT_EQ(region->privenceName(), "省");
    provinces->dismiss();
    EXPECT_EQ(region->privenceName(), "省");
    EXPECT_TRUE(region->privenceID().isEmpty());

    // Choosing a province leaves the city and district names empty.
    choose(tapRegion(editor, RegionChoice::Province), "广东省");
    EXPECT_EQ(region->privenceName(), "广东省");
    EXPECT_TRUE(region->cityName().isEmpty());
    EXPECT_TRUE(region->districtName().isEmpty());
    EXPECT_EQ(editRow(editor, EditInfoCell::RegionRow)->provinceButton()->text(), "广东省");
    region->buttonClicked(RegionChoice::District);
    EXPECT_EQ(tips(), QStringList{"请先选择市"});
    clearTips();
    // Half a region is not sent.
    editor->submitButton()->click();
    EXPECT_EQ(tips(), QStringList{"请选择完整的省市区"});
    EXPECT_EQ(server.requestCount(kProfile), 0);
    clearTips();

    CommonPickerView* cities = tapRegion(editor, RegionChoice::City);
    ASSERT_TRUE(cities);
    // The city list is asked for with the chosen province's id as parent.
    EXPECT_EQ(server.lastRequest(kRegions).param("parent_id"), region->privenceID());
    EXPECT_EQ(cities->titleNameLabel()->text(), "选择城市");
    choose(cities, "深圳市");
    EXPECT_EQ(region->cityID(), "2765") << "the id the rest of the demo data uses";
    CommonPickerView* districts = tapRegion(editor, RegionChoice::District);
    // The district list's parent is the chosen city's id.
    EXPECT_EQ(server.lastRequest(kRegions).param("parent_id"), "2765");
    EXPECT_EQ(districts->titleNameLabel()->text(), "选择区域");
    choose(districts, "南山区");
    EXPECT_EQ(region->districtID(), "2768");
    // regionName joins the three chosen names with ';', the format sent as region_name.
    EXPECT_EQ(region->regionName(), "广东省;深圳市;南山区");

    // Another city drops the district that belonged to the first.
    choose(tapRegion(editor, RegionChoice::City), "广州市");
    EXPECT_EQ(region->cityName(), "广州市");
    // The district id, name and button text are all cleared.
    EXPECT_TRUE(region->districtID().isEmpty());
    EXPECT_TRUE(region->districtName().isEmpty());
    EXPECT_TRUE(editRow(editor, EditInfoCell::RegionRow)->districtButton()->text().isEmpty());
}

TEST_F(ProfileTest, StoredNamesAreLookedUpSoTheirLevelsCanBePickedAtOnce)
{
    logIn();
    // An empty held answer keeps the lookup of the stored names open; it is later released with
    // the demo shop's real answer.
    server.scriptOnce(kRegions, Reply::json(QJsonObject{{"status", 1}, {"data", QJsonArray{}}}).held());
    auto* editor = new EditInfoViewController;
    editor->setPersonalInfoDict(memberProfile());
    nav->pushViewController(editor, false);
    ASSERT_TRUE(waitUntil([&] { return server.heldCount(kRegions) == 1; }));
    EXPECT_TRUE(editor->region()->isResolving());

    // A tap during the lookup waits for it, then opens the stored
    // province's cities.
    editor->region()->buttonClicked(RegionChoice::City);
    EXPECT_TRUE(editor->isLoading());
    // The demo shop's handling of the last region request gives the lookup its real data.
    ASSERT_TRUE(server.release(kRegions, *server.demo().handle(server.lastRequest(kRegions))));
    ASSERT_TRUE(waitUntil([&] { return topPicker() != nullptr; }));
    ASSERT_TRUE(settled());
    // No tip shows, the stored province's cities open, and the stored district resolves to "2768".
    EXPECT_TRUE(tips().isEmpty());
    EXPECT_EQ(topPicker()->titleNameLabel()->text(), "选择城市");
    EXPECT_TRUE(topPicker()->data().contains("深圳市"));
    EXPECT_EQ(editor->region()->districtID(), "2768");
    EXPECT_FALSE(editor->isLoading());
}

TEST_F(ProfileTest, BirthdaySheetReportsEachDayAndTheEditorTakesOnlyPastOnes)
{
    // The sheet on its own: every rest and the complete button report.
    {
        auto* sheet = new DatePickerView;
        QStringList days;
        sheet->show();
        // The callback gets each day the wheels come to rest on and, once more, the day on the
        // complete button, with the date's yyyy-MM-dd text.
        sheet->setGetFormatDate([&](const QString& text, const QDate& date) {
            days << text;
            EXPECT_EQ(date.toString("yyyy-MM-dd"), text);
        });
        sheet->datePicker()->spinToDate(QDate(2000, 1, 31));
        // Row 1 of the month wheel is February; from 31 January 2000 the day settles on 29
        // February, as 2000 is a leap year.
        sheet->datePicker()->monthWheel()->spinToRow(1); // February has no 31st
        EXPECT_EQ(days, (QStringList{"2000-01-31", "2000-02-29"}));
        sheet->completeButton()->click();
        // The complete click adds a third report and closes the sheet.
        EXPECT_EQ(days.size(), 3);
        EXPECT_TRUE(DatePickerView::visibleSheets().isEmpty());
    }
    {
        // A tap on the dimmed area closes it without a word.
        auto* sheet = new DatePickerView;
        int calls = 0;
        sheet->show();
        sheet->setGetFormatDate([&](const QString&, const QDate&) { ++calls; });
        // The click at (10,10) lands in the dimmed area; the sheet closes with no callback.
        QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_TRUE(DatePickerView::visibleSheets().isEmpty());
        EXPECT_EQ(calls, 0);
    }

    logIn();
    EditInfoViewController* editor = openEditor();
    editor->didSelectRow(EditInfoCell::BirthdayRow);
    DatePickerView* sheet = DatePickerView::visibleSheets().value(0);
    ASSERT_TRUE(sheet);
    // The sheet opens on the stored birthday.
    EXPECT_EQ(sheet->datePicker()->date(), QDate(1991, 6, 18)) << "starts at the birthday the member has";
    // The wheels end at today: no later day is offered, one asked for rests on today.
    EXPECT_EQ(sheet->datePicker()->maximumDate(), QDate::currentDate());
    // A day past the maximum rests on today without a tip, and the editor's birthday and its row
    // follow.
    sheet->datePicker()->spinToDate(QDate::currentDate().addDays(1));
    EXPECT_TRUE(tips().isEmpty());
    EXPECT_EQ(sheet->datePicker()->date(), QDate::currentDate());
    EXPECT_EQ(editor->birthday(), QDate::currentDate().toString("yyyy-MM-dd"));
    EXPECT_EQ(editRow(editor, EditInfoCell::BirthdayRow)->contentTextField()->text(), editor->birthday());
}

TEST_F(ProfileTest, TypedTextsStopAtThirtyWithTheirOwnTip)
{
    logIn(kNoNickname, kNoNicknamePassword);
    EditInfoViewController* editor = openEditor();
    // Thirty and twenty-nine copies of one CJK character set up the edge of the limit.
    const QString thirty(30, QChar(u'禾'));
    const QString twentyNine(29, QChar(u'禾'));
    const QString face = QStringLiteral("😀");          // two UTF-16 units
    const QString thumb = QStringLiteral("👍🏽");        // two code points, one character
    struct Case {
        const char* name;
        QString typed;
        QString kept;
        bool tipped;
    };
    // kept is what the field must hold after typing, tipped whether the row's limit tip shows. For
    // thirty plus 😀 the emoji would be the thirty-first character, so it is dropped whole, leaving
    // thirty.
    const Case texts[] = {
        {"thirty fit", thirty, thirty, false},
        {"the thirty-first is cut", thirty + "x", thirty, true},
        // Counted in UTF-16 units the emoji would be cut in half.
        {"an emoji as the thirtieth", twentyNine + face, twentyNine + face, false},
        {"an emoji as the thirty-first", thirty + face, thirty, true},
        {"a modified emoji counts once", twentyNine + thumb, twentyNine + thumb, false},
    };
    struct Row {
        const char* name;
        int row;
        QString tip;
    };
    // Each row has its own tip text.
    const Row rows[] = {{"Nickname", EditInfoCell::NicknameRow, "用户名字数限制30字"},
                        {"Address", EditInfoCell::AddressRow, "详细地址字数限制30字"}};
    for (const Row& r : rows) {
        for (const Case& c : texts) {
            SCOPED_TRACE(std::string(r.name) + ": " + c.name);
            QLineEdit* field = editRow(editor, r.row)->contentTextField();
            ASSERT_TRUE(field->isEnabled());
            // Each case starts on an empty field with no tips.
            field->clear();
            clearTips();
            type(field, c.typed);
            EXPECT_EQ(field->text(), c.kept);
            EXPECT_EQ(tips(), c.tipped ? QStringList{r.tip} : QStringList());
            // callName and detailAddress are the values the editor would submit.
            const QString sent = r.row == EditInfoCell::NicknameRow ? editor->callName() : editor->detailAddress();
            EXPECT_EQ(sent, c.kept);
            EXPECT_TRUE(sent.isValidUtf16()) << "no lone surrogate";
        }
    }

    // Once the rows are built again the nickname shows in a closed field.
    editor->didSelectRow(EditInfoCell::GenderRow);
    // Choosing a gender rebuilds the rows.
    choose(topPicker(), "女");
    EXPECT_FALSE(editRow(editor, EditInfoCell::NicknameRow)->contentTextField()->isEnabled());
    EXPECT_FALSE(editRow(editor, EditInfoCell::GenderRow)->contentTextField()->isEnabled());
}

TEST_F(ProfileTest, AvatarIsShownFromItsFileAndKeptOnlyWhenTheServerTakesIt)
{
    logIn();
    EditInfoViewController* editor = openEditor();
    // The demo member's stored portrait path; a refused upload must leave it.
    const QString before = editor->headerIconPath();
    ASSERT_TRUE(before.endsWith("avatar_1.png"));

    // 300x200, so the crop to a square is seen in the upload.
    QImage picked(300, 200, QImage::Format_ARGB32);
    picked.fill(Qt::darkGreen);
    // Attempt 0 is refused and attempt 1 accepted, both on the same editor, so the accepted upload
    // follows a refusal.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const bool refuse = attempt == 0;
        SCOPED_TRACE(refuse ? "Refused" : "Accepted");
        posted.clear();
        postedObjects.clear();
        // Held, so the row can be seen while the picture is on its way; the
        // accepted one is answered by the demo shop when released.
        server.scriptOnce(kPortrait, Reply::json(QJsonObject{{"status", 0}, {"msg", "头像上传失败"}}).held());
        ImagePicker::setScriptedPicks({picked});
        editor->didSelectRow(EditInfoCell::AvatarRow);
        ASSERT_TRUE(ActionSheet::tapButton(window, "相册"));
        ASSERT_TRUE(waitUntil([&] { return server.heldCount(kPortrait) == 1; }));

        // The picked square shows from its file while it is sent.
        EXPECT_TRUE(editor->isLoading());
        // While the upload runs, the row shows the picked picture from an absolute local file.
        EXPECT_TRUE(QFileInfo(editor->headerIconPath()).isAbsolute());
        EXPECT_TRUE(RemoteImageLoader::imageURL(editRow(editor, 0)->headerIcon()).isLocalFile());
        const shopserver::Request upload = server.lastRequest(kPortrait);
        const shopserver::Part* file = upload.file("portrait");
        ASSERT_TRUE(file);
        // The file part is a PNG named tmp123.png, 100x100 after cropping, with the member's
        // identity as the token.
        EXPECT_EQ(file->fileName, "tmp123.png");
        EXPECT_EQ(file->contentType, "image/png");
        const QImage sent = QImage::fromData(file->data, "PNG");
        EXPECT_EQ(sent.size(), QSize(100, 100)) << "cropped square, 100 wide";
        EXPECT_EQ(upload.query.value("token"), UserEntityPart::getInstance().getUserIdentity());

        // A plain release sends the scripted refusal; the accepted attempt is released with the
        // demo shop's own handling of the upload, so the stored portrait changes.
        if (refuse)
            ASSERT_TRUE(server.release(kPortrait));
        else
            ASSERT_TRUE(server.release(kPortrait, *server.demo().handle(upload)));
        ASSERT_TRUE(settled());
        EXPECT_FALSE(editor->isLoading());
        if (refuse) {
            EXPECT_EQ(tips(), QStringList{"头像上传失败"});
            EXPECT_EQ(editor->headerIconPath(), before) << "the server kept the old one";
            EXPECT_TRUE(posted.isEmpty());
        } else {
            EXPECT_EQ(tips(), QStringList{"头像上传成功"});
            // UpdataHeaderImage comes first, carrying the newly stored portrait path as its
            // object, then RefreshInfo.
            EXPECT_EQ(posted, (QStringList{"UpdataHeaderImage", "RefreshInfo"}));
            // User id "1" is the one read back here.
            const QString stored = storedProfile(server, "1")["portrait"].toString();
            EXPECT_TRUE(stored.contains("/uploads/portrait_1_")) << stored.toStdString();
            EXPECT_EQ(postedObjects.value(0).toString(), stored);
        }
        clearTips();
    }
}

TEST_F(ProfileTest, AvatarSheetOffersTheCameraOnlyWhereThereIsOneAndTipsAFileThatIsNoPicture)
{
    logIn();
    EditInfoViewController* editor = openEditor();
    editor->didSelectRow(EditInfoCell::AvatarRow);
    const QList<ActionSheet*> sheets = ActionSheet::visibleActionSheets(window);
    ASSERT_EQ(sheets.size(), 1);
    // "拍照" is expected only where a camera source is available; "相册" and "取消" always follow, in
    // that order.
    QStringList expected;
    if (ImagePicker::isSourceAvailable(ImagePicker::Source::Camera))
        expected << QStringLiteral("拍照");
    expected << QStringLiteral("相册") << QStringLiteral("取消");
    EXPECT_EQ(sheets.first()->buttonTitles(), expected);

    // A file that only calls itself a picture.
    QFile file(QDir(home()).filePath("not-a-picture.png"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("plain text");
    file.close();
    ImagePicker::setScriptedFiles({file.fileName()});
    clearTips();
    const int sent = apiSent();
    ASSERT_TRUE(ActionSheet::tapButton(window, "相册"));
    ASSERT_TRUE(waitUntil([&] { return !tips().isEmpty(); }));
    EXPECT_EQ(tips(), QStringList{QStringLiteral("无法读取该图片")});
    // An unchanged apiSent count shows nothing went out, and the loading overlay is not left up.
    EXPECT_EQ(apiSent(), sent) << "nothing is uploaded";
    EXPECT_FALSE(editor->isLoading());
}

TEST_F(ProfileTest, OnlyUnboundValuesOpenTheBindingAndItsAnswerShowsHere)
{
    logIn();
    EditInfoViewController* editor = openEditor();
    // The demo member has a phone, so its row opens nothing; the empty email row opens the binding
    // in Email mode.
    editor->didSelectRow(EditInfoCell::PhoneRow);
    EXPECT_EQ(nav->topViewController(), editor) << "a bound telephone stays";
    editor->didSelectRow(EditInfoCell::EmailRow);
    auto* binding = qobject_cast<EditPhoneNumViewController*>(nav->topViewController());
    ASSERT_TRUE(binding);
    EXPECT_EQ(binding->editType(), int(EditPhoneNumViewController::Email));
    nav->popViewController(false);

    // The binding answers with the "changeEmailNumber" notification and the new address as its
    // object; the editor stores it and fills the row.
    NotificationCenter::defaultCenter().postNotification("changeEmailNumber", QStringLiteral("he@example.com"));
    EXPECT_EQ(editor->email(), "he@example.com");
    EXPECT_EQ(editRow(editor, EditInfoCell::EmailRow)->contentTextField()->text(), "he@example.com");
    // Once an address is bound, the email row no longer opens the binding.
    editor->didSelectRow(EditInfoCell::EmailRow);
    EXPECT_EQ(nav->topViewController(), editor);
}

// Readers hear each row's value with its name, and the new one after a
// change; a binding's answer changes its row in place, so the tip is not
// drowned by a storm of events and the focus comes back to that row.
TEST_F(ProfileTest, RowsSayTheirValuesAndABindingChangesOnlyItsRowUnderTheFocus)
{
    testsupport::HeldReader reader;
    logIn();
    EditInfoViewController* editor = openEditor();
    struct Case {
        int row;
        QString said;
    };
    // Each accessible name is the row's title, a space, then its value.
    const Case cases[] = {
        {EditInfoCell::NicknameRow, "用户名 禾小悦"}, {EditInfoCell::GenderRow, "性别 女"},
        {EditInfoCell::BirthdayRow, "生日 1991-06-18"}, {EditInfoCell::PhoneRow, "手机 13800138000"},
        // Nothing bound yet: the row says what it is for.
        {EditInfoCell::EmailRow, "邮箱"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said.toStdString());
        EditInfoCell* cell = editRow(editor, c.row);
        ASSERT_TRUE(cell);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(cell)->text(QAccessible::Name), c.said);
    }

    // The gender picked: its row says the new value.
    editor->didSelectRow(EditInfoCell::GenderRow);
    choose(topPicker(), "男");
    EXPECT_EQ(editRow(editor, EditInfoCell::GenderRow)->accessibleName(), "性别 男");

    // The e-mail row opens the binding by the keyboard; the binding answers
    // as it does, and goes.
    EditInfoCell* email = editRow(editor, EditInfoCell::EmailRow);
    // Focus goes to the row and Return opens it as a tap would.
    KeyboardNavigation::giveFocus(email);
    QTest::keyClick(email, Qt::Key_Return);
    ASSERT_TRUE(qobject_cast<EditPhoneNumViewController*>(nav->topViewController()));
    QStringList told;
    {
        // Each accessibility event sent while the notification is handled is recorded as its type
        // in hex and its interface's name.
        Accessibility::UnheardEvents listen([&](const QAccessibleEvent& event) {
            QAccessibleInterface* iface = event.accessibleInterface();
            told << QStringLiteral("%1 %2").arg(int(event.type()), 0, 16).arg(iface ? iface->text(QAccessible::Name) : QString());
            return false;
        });
        NotificationCenter::defaultCenter().postNotification("changeEmailNumber", QStringLiteral("he@example.com"));
    }
    // The e-mail row's new name and its field's text: no row made again,
    // hidden or shown.
    EXPECT_LE(told.size(), 4) << told.join(", ").toStdString();
    nav->popViewController(false);
    // Popping the binding returns focus to the email row, whose name now ends with the bound
    // address.
    EXPECT_EQ(QApplication::focusWidget(), editRow(editor, EditInfoCell::EmailRow));
    EXPECT_EQ(QApplication::focusWidget()->accessibleName(), "邮箱 he@example.com");
}
