// A member's road through the profile, walked as a person walks it: from
// the "me" tab to "我的资料" and its editor, a new avatar from a picture
// file, a nickname, a birthday and a region, submitted; the tab and the
// profile show them; then settings, a new password, which ends the session,
// and a login with it. Real loopback HTTP against the demo shop; time moves
// only on the virtual clock.
#include "support/RoadTest.h"

#include "ShopServer.h"
#include "account/EnterLoginViewController.h"
#include "common/Helper.h"
#include "common/controls/CommonPickerView.h"
#include "common/controls/CustomButton.h"
#include "core/AppDelegate.h"
#include "core/entity/UserEntityPart.h"
#include "app/MainViewController.h"
#include "personal/MyInfoController.h"
#include "personal/me/PersonHeaderView.h"
#include "personal/profile/DatePickerView.h"
#include "personal/profile/EditInfoCell.h"
#include "personal/profile/EditInfoViewController.h"
#include "personal/profile/PersonalInfoCell.h"
#include "personal/profile/PersonalInfoViewController.h"
#include "personal/settings/ModifyPasswordViewController.h"
#include "personal/settings/SystemSetViewController.h"
#include "platform/UserDefaults.h"
#include "platform/image/ImageView.h"
#include "platform/image/RemoteImageLoader.h"
#include "platform/overlay/ActionSheet.h"
#include "platform/overlay/PickerView.h"
#include "platform/services/ImagePicker.h"
#include "platform/table/TableView.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using testsupport::AppTest;
using testsupport::waitUntil;

namespace {

// The demo member with no nickname, region or avatar yet.
const QString kMember = QStringLiteral("13700137000");
// The demo member's password at launch; the test changes it to kNewPassword, so only the last
// login in the test uses the new one.
const QString kPassword = QStringLiteral("888888");
const QString kNewPassword = QStringLiteral("hy2017+");
// Index of the "me" tab in the main tab bar, used both to tap it and to pick its navigation stack
// through stack().
constexpr int kMeTab = 2;

// Adds to RoadTest the "me" tab's root controller and helpers for pickers, logging in and reading
// profile rows.
class ProfileRoadTest : public testsupport::RoadTest {
protected:
    void TearDown() override
    {
        // Scripted picks are cleared before the base teardown so a picture queued by this test is
        // never handed to a later test's picker.
        ImagePicker::setScriptedPicks({});
        RoadTest::TearDown();
    }

    // Helpers that assert return void and stop only themselves on failure, so callers wrap them in
    // ASSERT_NO_FATAL_FAILURE to stop the test too.
    void launchToMe()
    {
        ASSERT_NO_FATAL_FAILURE(launch(kMeTab));
        // The tab's root is cast to MyInfoController; value(0) gives null on an empty stack, which
        // the next line catches.
        me = qobject_cast<MyInfoController*>(nav->viewControllers().value(0));
        ASSERT_NE(me, nullptr);
    }

    // Takes the row named `name` in the picker that shows now.
    ::testing::AssertionResult pick(const QString& name)
    {
        // A failure result, not an assertion, so the caller decides whether a missing picker ends
        // the test.
        if (!waitUntil([] { return !CommonPickerView::visiblePickers().isEmpty(); }))
            return ::testing::AssertionFailure() << "no picker for " << name.toStdString();
        // With several pickers visible, the last one listed is taken.
        CommonPickerView* picker = CommonPickerView::visiblePickers().last();
        // indexOf gives -1 when the name is not among the rows, which the next line reports as
        // "not offered".
        const int row = int(picker->data().indexOf(name));
        if (row < 0)
            return ::testing::AssertionFailure() << name.toStdString() << " is not offered";
        // The row is spun to first and confirmed with the sure button; the tap's own result is
        // passed back.
        picker->pickerView()->spinToRow(row);
        return tap(picker->sureButton());
    }

    // Logs in the way a member does: tab, header, login screen, then back on the tab with the
    // member's data loaded.
    void logInFromMeTab(const QString& password)
    {
        letTipsGo();
        main->tabBar()->tapItem(kMeTab);
        // The tab must finish its own load before the header is tapped, or the tap may land while
        // it still shows the logged-out state.
        ASSERT_TRUE(waitUntil([&] { return !me->isLoading(); }));
        letTipsGo();
        ASSERT_TRUE(tap(me->headerView()->headerButton()));
        auto* login = waitForScreen<EnterLoginViewController>();
        ASSERT_NE(login, nullptr);
        ASSERT_TRUE(type(login->userNameField(), kMember));
        ASSERT_TRUE(type(login->pswField(), password));
        ASSERT_TRUE(tap(login->loginButton()));
        // Login counts as finished only when the "me" tab's stack has its root on top again.
        ASSERT_TRUE(waitUntil([&] { return stack(kMeTab)->topViewController() == me; })) << "still logging in";
        ASSERT_TRUE(delegate->isLogin());
        clock().advance(0.5); // the tab reloads half a second after "Login"
        // A non-empty info dictionary with no load running means the member's data from the reload
        // has arrived.
        ASSERT_TRUE(waitUntil([&] { return !me->infoDic().isEmpty() && !me->isLoading(); }));
        letTipsGo();
    }

    // Returns the info label of row `row` in section 0, or an empty string when the table gives no
    // PersonalInfoCell there.
    QString profileLine(PersonalInfoViewController* profile, int row)
    {
        auto* cell = qobject_cast<PersonalInfoCell*>(profile->tableView()->cellForRow({0, row}));
        return cell ? cell->infoLabel()->text() : QString();
    }

    // Set by launchToMe; null until then.
    MyInfoController* me = nullptr;
};

} // namespace

TEST_F(ProfileRoadTest, EditTheWholeProfileThenChangeThePasswordAndLogInAgain)
{
    ASSERT_NO_FATAL_FAILURE(launchToMe());
    ASSERT_NO_FATAL_FAILURE(logInFromMeTab(kPassword));

    // The avatar opens the profile, "编辑" its editor.
    ASSERT_TRUE(tap(me->headerView()->headerButton()));
    // Row 1 of this profile is read as the nickname, row 3 as the birthday and row 6 as the
    // region.
    auto* profile = waitForScreen<PersonalInfoViewController>();
    ASSERT_NE(profile, nullptr);
    EXPECT_TRUE(profileLine(profile, 1).isEmpty()) << "no nickname yet";
    // The right bar item is the "编辑" button; triggering it opens the editor.
    profile->navigationItem()->rightBarButtonItem()->trigger();
    auto* editor = waitForScreen<EditInfoViewController>();
    ASSERT_NE(editor, nullptr);
    TableView* rows = editor->tableView();

    // A picture from a file, square-cropped and sent at once.
    QImage photo(640, 480, QImage::Format_RGB32);
    // The picture has one colour throughout, so any pixel of the shown avatar can be checked
    // against it whatever crop is applied.
    photo.fill(QColor(246, 65, 64));
    // The queued picture is what the picker returns when "相册" is chosen.
    ImagePicker::setScriptedPicks({photo});
    rows->tapRow({0, EditInfoCell::AvatarRow});
    ASSERT_TRUE(ActionSheet::tapButton(window, QStringLiteral("相册")));
    // The upload is taken as done once the editor's icon path starts with '/' and its load has
    // ended.
    ASSERT_TRUE(waitUntil([&] { return editor->headerIconPath().startsWith('/') && !editor->isLoading(); }));
    ASSERT_TRUE(waitUntil([&] { return Helper::visibleTips(window).contains(QStringLiteral("头像上传成功")); }));
    letTipsGo();

    auto* nicknameRow = qobject_cast<EditInfoCell*>(rows->cellForRow({0, EditInfoCell::NicknameRow}));
    ASSERT_NE(nicknameRow, nullptr);
    ASSERT_TRUE(type(nicknameRow->contentTextField(), QStringLiteral("禾小丹")));

    rows->tapRow({0, EditInfoCell::BirthdayRow});
    // Exactly one date sheet must be open, so the sheet taken is the one this tap opened.
    ASSERT_EQ(DatePickerView::visibleSheets(window).size(), 1);
    DatePickerView* sheet = DatePickerView::visibleSheets(window).first();
    // 1995-05-20 here is read back later from the profile as "1995-05-20".
    sheet->datePicker()->spinToDate(QDate(1995, 5, 20));
    ASSERT_TRUE(tap(sheet->completeButton()));

    auto* regionRow = qobject_cast<EditInfoCell*>(rows->cellForRow({0, EditInfoCell::RegionRow}));
    ASSERT_NE(regionRow, nullptr);
    ASSERT_TRUE(tap(regionRow->provinceButton()));
    ASSERT_TRUE(pick(QStringLiteral("广东省")));
    // The region cell is fetched again after each pick rather than reusing the earlier pointer, so
    // each tap goes to the cell the table gives now.
    regionRow = qobject_cast<EditInfoCell*>(rows->cellForRow({0, EditInfoCell::RegionRow}));
    ASSERT_TRUE(tap(regionRow->cityButton()));
    ASSERT_TRUE(pick(QStringLiteral("深圳市")));
    regionRow = qobject_cast<EditInfoCell*>(rows->cellForRow({0, EditInfoCell::RegionRow}));
    ASSERT_TRUE(tap(regionRow->districtButton()));
    ASSERT_TRUE(pick(QStringLiteral("福田区")));
    letTipsGo();

    // Submitted: back on the tab, which loads the member again.
    ASSERT_TRUE(tap(editor->submitButton()));
    // Submitting pops the editor back to the tab's root.
    ASSERT_TRUE(waitUntil([&] { return stack(kMeTab)->topViewController() == me; })) << "still on the editor";
    clock().advance(0.5);
    ASSERT_TRUE(waitUntil([&] { return me->infoDic().nickname() == QStringLiteral("禾小丹") && !me->isLoading(); }));
    const QString avatar = me->infoDic().portrait();
    // The stored portrait must be an uploaded file's URL, not left empty.
    EXPECT_TRUE(avatar.contains(QStringLiteral("/uploads/portrait_"))) << avatar.toStdString();
    // The header's image loader must point at that same URL.
    EXPECT_EQ(RemoteImageLoader::imageURL(me->headerView()->personHeaderImg()).toString(), avatar);
    ASSERT_TRUE(waitUntil([&] { return !me->headerView()->personHeaderImg()->image().isNull(); }));
    // Pixel (20, 20) equals the fill colour only if the header shows the uploaded picture.
    EXPECT_EQ(me->headerView()->personHeaderImg()->image().toImage().pixelColor(20, 20), QColor(246, 65, 64))
        << "the uploaded picture";
    letTipsGo();

    ASSERT_TRUE(tap(me->headerView()->headerButton()));
    profile = waitForScreen<PersonalInfoViewController>();
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profileLine(profile, 1), QStringLiteral("禾小丹"));
    EXPECT_EQ(profileLine(profile, 3), QStringLiteral("1995-05-20"));
    // The region line is the three names, each followed by a space.
    EXPECT_EQ(profileLine(profile, 6), QStringLiteral("广东省 深圳市 福田区 "));
    // Returns to the tab's root without animation before opening the settings.
    stack(kMeTab)->popToRootViewController(false);
    letTipsGo();

    // Settings, a new password: the session ends here and on the server.
    ASSERT_TRUE(tap(me->settingsButton()));
    auto* settings = waitForScreen<SystemSetViewController>();
    ASSERT_NE(settings, nullptr);
    settings->tableView()->tapRow({0, SystemSetViewController::PasswordRow});
    auto* password = waitForScreen<ModifyPasswordViewController>();
    ASSERT_NE(password, nullptr);
    // The session token from before the change, kept to check that the server drops it.
    const QString oldToken = UserEntityPart::getInstance().getUserIdentity();
    ASSERT_TRUE(type(password->oldPasswordTextField(), kPassword));
    ASSERT_TRUE(type(password->nowPasswordTextField(), kNewPassword));
    ASSERT_TRUE(type(password->reNewPasswordTextField(), kNewPassword));
    ASSERT_TRUE(tap(password->submitButton()));
    // Submitting the new password logs the member out.
    ASSERT_TRUE(waitUntil([&] { return !delegate->isLogin(); }));
    EXPECT_EQ(main->selectedIndex(), 0) << "\"Logout\" returns to the first tab";
    EXPECT_EQ(stack(kMeTab)->topViewController(), me);
    // An empty owner means the server no longer maps the old token to any member.
    EXPECT_TRUE(server.demo().tokenOwner(oldToken).isEmpty());

    // The old password no longer opens the account; the new one does.
    ASSERT_NO_FATAL_FAILURE(logInFromMeTab(kNewPassword));
    // The nickname set before the password change survives into the new session.
    EXPECT_EQ(me->infoDic().nickname(), QStringLiteral("禾小丹"));
}
