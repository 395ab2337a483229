/*
 * Drives the profile editor: a table of eight rows built from the controller's own fields, and a
 * footer whose 提交 button sends the editable values. takeProfile copies a MemberProfile into those
 * fields and records in m_shown which request parameters the member has seen. Each picker, typed
 * edit or binding notification updates a field and marks it shown; reloadRows then rebuilds
 * m_personalInfoArray and refills the cells on screen. The avatar is uploaded as soon as it is
 * picked. submitButtonClicked needs a loaded profile and a complete region before requestSubmit
 * sends profileParameters. Each reply's "msg" is shown as a tip, and only a "status" of 1 counts
 * as success.
 */
#include "personal/profile/EditInfoViewController.h"

#include "common/Helper.h"
#include "common/controls/CommonPickerView.h"
#include "common/controls/CustomButton.h"
#include "core/helpers/ImageHelpers.h"
#include "core/network/Json.h"
#include "core/network/NetRequest.h"
#include "core/network/UploadHelper.h"
#include "core/shell/Brand.h"
#include "personal/profile/DatePickerView.h"
#include "personal/profile/EditInfoCell.h"
#include "personal/profile/EditPhoneNumViewController.h"
#include "personal/profile/RegionChoice.h"
#include "platform/NotificationCenter.h"
#include "platform/overlay/ActionSheet.h"
#include "platform/services/ImagePicker.h"
#include "platform/table/TableView.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/NavigationController.h"

#include <QBuffer>
#include <QDateTime>
#include <QVBoxLayout>

namespace {

const QString kProfilePath = QStringLiteral("plugins/appapi/index.php?app=member&act=profile");
const QString kEditCell = QStringLiteral("myCell");
const QString kCamera = QStringLiteral("拍照");
const QString kLibrary = QStringLiteral("相册");
constexpr int kRowHeight = 50;
constexpr int kFooterHeight = 90;
constexpr int kSubmitWidth = 240;
constexpr int kSubmitHeight = 40;
constexpr int kSubmitTop = 50;
constexpr double kAvatarWidth = 100;

// Both the avatar upload and the submit show this text as a tip, whether or not the server
// accepted the request.
QString message(const NetReply& reply)
{
    return Json::text(Json::at(reply, QStringLiteral("msg")));
}

// Only a "status" that reads as the integer 1 counts as success; any other value keeps the screen
// and the member's edits.
bool accepted(const NetReply& reply)
{
    return Json::integer(Json::at(reply, QStringLiteral("status"))) == 1;
}

// The code the server takes for the gender text it gives; empty for a text
// it did not give, which the server then keeps as it is.
QString genderCode(const QString& gender)
{
    // The display word and the bare code both map to the same code, so a profile that stores
    // either form keeps its value. For example, "女" and "2" both give "2", while any other text
    // gives an empty code.
    if (gender == QStringLiteral("男") || gender == QLatin1String("1"))
        return QStringLiteral("1");
    if (gender == QStringLiteral("女") || gender == QLatin1String("2"))
        return QStringLiteral("2");
    if (gender == QStringLiteral("保密") || gender == QLatin1String("0"))
        return QStringLiteral("0");
    return {};
}

// Encodes the image as PNG into an in-memory byte array, which becomes the upload body.
QByteArray pngData(const QImage& image)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

} // namespace

EditInfoViewController::EditInfoViewController(QWidget* parent) : BaseViewController(parent) {}

void EditInfoViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(QStringLiteral("编辑资料"));
    m_tableView = new TableView(this);
    m_tableView->setAccessibleName(QStringLiteral("编辑资料"));
    m_tableView->setRowHeight(kRowHeight);
    m_tableView->setDataSource(this);
    // The row is deselected at once so it does not stay highlighted. Only the row index reaches
    // didSelectRow; the section is not looked at.
    m_tableView->setDidSelectRow([this](const IndexPath& indexPath) {
        m_tableView->deselectRow(indexPath);
        didSelectRow(indexPath.row);
    });
    // Dragging the list closes the keyboard.
    m_tableView->setDidScroll([this] {
        // Only a drag by the user drops the focus, so scrolling that is not a drag leaves a field
        // in mid-typing alone.
        if (m_tableView->isDragging() && focusWidget())
            focusWidget()->clearFocus();
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tableView);
    // setup must run after m_tableView exists, because it installs the footer and calls
    // takeProfile, which reloads the table.
    setup();

    NotificationCenter& center = NotificationCenter::defaultCenter();
    // The binding screen posts the newly bound value. A non-empty phone number makes didSelectRow
    // stop offering the binding for that row. Phone and e-mail never enter profileParameters, so
    // they are not added to m_shown.
    center.addObserver(this, QStringLiteral("changePhoneNumber"), [this](const QVariant& object) {
        m_phoneNum = object.toString();
        reloadRows();
    });
    center.addObserver(this, QStringLiteral("changeEmailNumber"), [this](const QVariant& object) {
        m_email = object.toString();
        reloadRows();
    });
    // Opened on no profile, the screen takes the first one that comes; the
    // member's edits are never replaced by a later one.
    center.addObserver(this, MemberProfile::kLoaded, [this](const QVariant& object) {
        // A profile already present, whether from setPersonalInfoDict or from an earlier load,
        // makes every later load notification a no-op.
        if (!m_personalInfoDict.isEmpty())
            return;
        m_personalInfoDict = MemberProfile::fromNotification(object);
        // takeProfile overwrites every field and rebuilds m_shown from this profile.
        takeProfile();
    });
}

void EditInfoViewController::setup()
{
    // m_region has to exist before takeProfile and reloadRows, which both read it; its changed
    // hook refreshes the rows.
    m_region = new RegionChoice(this);
    m_region->changed = [this] { reloadRows(); };
    m_tableView->setTableFooterView(makeFooter());
    takeProfile();
}

void EditInfoViewController::takeProfile()
{
    const MemberProfile& profile = m_personalInfoDict;
    // A value is sent only when the member saw it: the profile had it, or
    // it was set here.
    m_shown.clear();
    // Pairs each request parameter with the profile key that displays it. Both region parameters
    // hang on the single "addressAreas" key, so a profile with an area marks region_id and
    // region_name together.
    const std::pair<const char*, const char*> shownBy[] = {{"nickName", "nickname"}, {"gender", "gender"},
                                                           {"birthday", "birthday"}, {"address", "address"},
                                                           {"region_id", "addressAreas"},
                                                           {"region_name", "addressAreas"}};
    for (const auto& [parameter, key] : shownBy)
        if (profile.has(QLatin1String(key)))
            m_shown.insert(QLatin1String(parameter));
    m_headerIconPath = profile.portrait();
    // This is the path that uploadFinished restores after an upload that is refused, fails, or
    // ends with an unknown outcome.
    m_savedHeaderIconPath = m_headerIconPath;
    m_callName = profile.nickname();
    m_sexName = profile.gender();
    // The profile's own values are sent unless changed here.
    m_sex = genderCode(m_sexName);
    m_birthday = profile.birthday();
    m_phoneNum = profile.phoneMob();
    m_email = profile.email();
    m_detailAddress = profile.address();
    // The stored area string is split at ';' into names, so "A;B;C" gives three. An empty string
    // gives a list holding one empty name.
    m_region->setStoredNames(profile.addressAreas().split(QLatin1Char(';')));
    reloadRows();
}

void EditInfoViewController::reloadRows()
{
    QString areas;
    // The region row shows province, city and district joined by spaces only while the region has
    // a name; otherwise the row stays empty.
    if (m_region->regionName().size() > 0)
        areas = QStringList{m_region->privenceName(), m_region->cityName(), m_region->districtName()}.join(' ');
    // The order must match EditInfoCell's Row enum, because fillRow, didSelectRow and the text
    // tags all address rows by index.
    m_personalInfoArray = {
        {QStringLiteral("头像"), m_headerIconPath},
        {QStringLiteral("用户名"), m_callName},
        {QStringLiteral("性别"), m_sexName},
        {QStringLiteral("生日"), m_birthday},
        {QStringLiteral("手机"), m_phoneNum},
        {QStringLiteral("邮箱"), m_email},
        {QStringLiteral("地址"), areas},
        {QStringLiteral("详细地址"), m_detailAddress},
    };
    // Rows on screen take their new values in place. A reload would make
    // every row again: a storm of events that drowns what a reader is to
    // hear (the binding's "绑定成功"), and a row that may come back under
    // another line than the one the focus returns to.
    if (m_tableView->numberOfSections() == 1 && m_tableView->numberOfRows(0) == int(m_personalInfoArray.size())) {
        // Only rows on screen are refilled here. Off-screen rows get their values through
        // cellForRow when they scroll into view. The very first call, or any change in row count,
        // falls through to reloadData instead.
        for (const IndexPath& indexPath : m_tableView->indexPathsForVisibleRows()) {
            if (auto* cell = qobject_cast<EditInfoCell*>(m_tableView->cellForRow(indexPath)))
                fillRow(cell, indexPath.row);
        }
        return;
    }
    m_tableView->reloadData();
}

QWidget* EditInfoViewController::makeFooter()
{
    auto* footer = new QWidget;
    // Before the view has a width, the footer falls back to 375 wide. Its height stays fixed at
    // kFooterHeight.
    footer->resize(width() > 0 ? width() : 375, kFooterHeight);
    footer->setFixedHeight(kFooterHeight);
    m_submitButton = new CustomButton(0, 0, kSubmitWidth, kSubmitHeight, Brand::color(), Qt::white, 18,
                                      QStringLiteral("提交"), QPixmap(), footer);
    m_submitButton->setCornerRadius(5);
    m_submitButton->setFixedSize(kSubmitWidth, kSubmitHeight);
    auto* layout = new QVBoxLayout(footer);
    // The bottom margin is whatever remains of the footer below the button: 90 − 50 − 40 = 0.
    layout->setContentsMargins(0, kSubmitTop, 0, kFooterHeight - kSubmitTop - kSubmitHeight);
    layout->addWidget(m_submitButton, 0, Qt::AlignHCenter);
    connect(m_submitButton, &QPushButton::clicked, this, &EditInfoViewController::submitButtonClicked);
    return footer;
}

void EditInfoViewController::didSelectRow(int row)
{
    // Taps on nickname, region or detailed address do nothing here. Those rows are edited through
    // their own field or region buttons.
    switch (row) {
    case EditInfoCell::AvatarRow:
        showAvatarSheet();
        break;
    case EditInfoCell::GenderRow:
        showGenderPicker();
        break;
    case EditInfoCell::BirthdayRow:
        showDatePicker();
        break;
    case EditInfoCell::PhoneRow:
        // A bound telephone or address is not changed here.
        if (m_phoneNum.isEmpty())
            pushBinding(EditPhoneNumViewController::Telephone);
        break;
    case EditInfoCell::EmailRow:
        if (m_email.isEmpty())
            pushBinding(EditPhoneNumViewController::Email);
        break;
    default:
        break;
    }
}

void EditInfoViewController::textFieldEditingChanged(int tag, const QString& text)
{
    switch (tag) {
    // Tags are row + 1, so NicknameRow (1) arrives as 2 and AddressRow (7) as 8; any other tag is
    // ignored. These edits do not call reloadRows, because the field already holds the typed text.
    case EditInfoCell::NicknameRow + 1:
        m_callName = text;
        m_shown.insert(QStringLiteral("nickName"));
        break;
    case EditInfoCell::AddressRow + 1:
        m_detailAddress = text;
        m_shown.insert(QStringLiteral("address"));
        break;
    default:
        break;
    }
}

void EditInfoViewController::showAvatarSheet()
{
    QStringList choices;
    // A desktop without a camera is offered the library alone.
    if (ImagePicker::isSourceAvailable(ImagePicker::Source::Camera))
        choices << kCamera;
    choices << kLibrary;
    auto* sheet = new ActionSheet(QString(), QStringLiteral("取消"), choices);
    sheet->setOwner(this);
    // choices is captured by value so the tapped index maps back to its title. Without a camera,
    // index 0 is the library. Any index outside the list returns without picking.
    sheet->setCallback([this, choices](int index) {
        if (index < 0 || index >= choices.size())
            return;
        const auto source =
            choices.at(index) == kCamera ? ImagePicker::Source::Camera : ImagePicker::Source::PhotoLibrary;
        ImagePicker::pick(
            this, source, true, [this](const QImage& image) { imagePicked(image); },
            [] { Helper::showTip(Helper::kUnreadablePicture); });
    });
    sheet->showInView(this);
}

void EditInfoViewController::imagePicked(const QImage& image)
{
    if (image.isNull())
        return;
    // The picture is scaled toward 100×100 before it is both saved locally and uploaded.
    const QImage avatar = ImageHelpers::compressImage(image, QSizeF(kAvatarWidth, kAvatarWidth));
    const QString path = ImageHelpers::saveImage(avatar);
    // The row shows the local copy at once, but only if saving succeeded. If saving fails, the row
    // keeps the old picture and the upload still runs.
    if (!path.isEmpty()) {
        m_headerIconPath = path;
        reloadRows();
    }
    showLoading();
    UploadHelper::upload(
        QStringLiteral("portrait"), QStringLiteral("tmp123.png"), QStringLiteral("image/png"), pngData(avatar), {},
        WriteKey::make(), this,
        [this, path](const NetReply& reply) {
            hideLoading();
            Helper::showTip(message(reply));
            const QString portrait = Json::text(Json::at(reply, QStringLiteral("data"), QStringLiteral("portrait")));
            // The server's portrait path is preferred; if the reply carries none, the local path
            // is posted instead.
            uploadFinished(accepted(reply), portrait.isEmpty() ? path : portrait);
        },
        [this](const NetError&) {
            hideLoading();
            Helper::showTip(QStringLiteral("上传失败"));
            uploadFinished(false, QString());
        },
        [this] {
            hideLoading();
            Helper::showTip(QString::fromUtf8(kUnknownOutcomeTip));
            uploadFinished(false, QString());
            NotificationCenter::defaultCenter().postNotification(QStringLiteral("RefreshInfo"));
        });
}

void EditInfoViewController::uploadFinished(bool accepted, const QString& portrait)
{
    if (!accepted) {
        // The server kept the old picture; so does the row.
        m_headerIconPath = m_savedHeaderIconPath;
        reloadRows();
        return;
    }
    // Only an accepted upload makes the new picture the one that later failures fall back to.
    m_savedHeaderIconPath = m_headerIconPath;
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.postNotification(QStringLiteral("UpdataHeaderImage"), portrait);
    center.postNotification(QStringLiteral("RefreshInfo"));
}

void EditInfoViewController::showGenderPicker()
{
    auto* picker = new CommonPickerView(QStringLiteral("选择性别"), m_sexArray);
    picker->setOwner(this);
    // "确定" on an untouched wheel must keep the gender the user has.
    picker->selectTitle(m_sexName);
    picker->show();
    // Any title other than 男 or 女 becomes 保密 with code "0". This matches the three codes that
    // genderCode produces.
    picker->setGetSelectedBlock([this](const QString& title, int) {
        if (title == QStringLiteral("男")) {
            m_sex = QStringLiteral("1");
            m_sexName = title;
        } else if (title == QStringLiteral("女")) {
            m_sex = QStringLiteral("2");
            m_sexName = title;
        } else {
            m_sex = QStringLiteral("0");
            m_sexName = QStringLiteral("保密");
        }
        m_shown.insert(QStringLiteral("gender"));
        reloadRows();
    });
}

void EditInfoViewController::showDatePicker()
{
    auto* sheet = new DatePickerView;
    sheet->setOwner(this);
    // A birthday is never after today: the wheels end there.
    sheet->datePicker()->setDateRange(sheet->datePicker()->minimumDate(), QDate::currentDate());
    // The wheel starts at the birthday the user has, else at today.
    const QDate stored = QDate::fromString(m_birthday, QStringLiteral("yyyy-MM-dd"));
    if (stored.isValid())
        sheet->datePicker()->setDate(stored);
    sheet->show();
    sheet->setGetFormatDate([this](const QString& text, const QDate&) {
        const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        // A day that has begun (today included) can be a birthday.
        if (!day.isValid() || day.startOfDay() > QDateTime::currentDateTime()) {
            Helper::showTip(QStringLiteral("日期选择有误,请选择今日之前的日期"));
            return;
        }
        m_birthday = text;
        m_shown.insert(QStringLiteral("birthday"));
        reloadRows();
    });
}

void EditInfoViewController::pushBinding(int editType)
{
    NavigationController* navigation = navigationController();
    // Without a navigation controller the tap does nothing.
    if (!navigation)
        return;
    auto* binding = new EditPhoneNumViewController;
    binding->setEditType(editType);
    navigation->pushViewController(binding, true);
}

QVariantMap EditInfoViewController::profileParameters() const
{
    // The map is built in full and then trimmed to the values the member has seen.
    QVariantMap parameters{
        {QStringLiteral("nickName"), m_callName},
        {QStringLiteral("gender"), m_sex},
        {QStringLiteral("birthday"), m_birthday},
        {QStringLiteral("region_id"), m_region->regionId()},
        {QStringLiteral("address"), m_detailAddress},
        {QStringLiteral("region_name"), m_region->regionName()},
    };
    for (auto it = parameters.begin(); it != parameters.end();) {
        // A parameter stays if it is in m_shown. Both region_ parameters also stay once the region
        // has changed. For example, a profile without addressAreas plus a newly picked region
        // still sends region_id and region_name.
        const bool regionPicked = m_region->isChanged() && it.key().startsWith(QLatin1String("region_"));
        if (m_shown.contains(it.key()) || regionPicked)
            ++it;
        else
            it = parameters.erase(it);
    }
    return parameters;
}

void EditInfoViewController::submitButtonClicked()
{
    // Ends any typing before the checks and the request.
    if (focusWidget())
        focusWidget()->clearFocus();
    // Nothing is sent before the member has seen what they have: the
    // profile is loaded, and shown here, first.
    if (m_personalInfoDict.isEmpty()) {
        // While a load is showing, a second tap starts no new request. The profile that arrives is
        // taken by the kLoaded observer.
        if (!isLoading())
            MemberProfile::requestOver(this, {});
        return;
    }
    // A new province or city without its district would leave the server
    // keeping the old region while the screen shows another.
    if (m_region->isIncomplete()) {
        Helper::showTip(QStringLiteral("请选择完整的省市区"));
        return;
    }
    requestSubmit();
}

void EditInfoViewController::requestSubmit()
{
    showLoading();
    // profileParameters is built twice: once for the request and once for its write key. Equal
    // values therefore give the same key, and only the reply and error callbacks settle it.
    NetRequest::getInstance().getJsonWithUrl(
        kProfilePath, profileParameters(), m_submitKey.keyFor(profileParameters()), this,
        [this](const NetReply& reply) {
            m_submitKey.settle();
            hideLoading();
            Helper::showTip(message(reply));
            if (!accepted(reply))
                return;
            NotificationCenter::defaultCenter().postNotification(QStringLiteral("RefreshInfo"));
            // On success the stack returns to its root; after a refusal the screen stays with the
            // edits.
            if (NavigationController* navigation = navigationController())
                navigation->popToRootViewController(true);
        },
        [this](const NetError&) {
            m_submitKey.settle();
            hideLoading();
        },
        // Saved or not: the profile behind is read again, and the next 提交
        // of these values asks for this change, not a second one.
        [this] {
            hideLoading();
            NotificationCenter::defaultCenter().postNotification(QStringLiteral("RefreshInfo"));
        });
}

int EditInfoViewController::numberOfRows(TableView*, int)
{
    return int(m_personalInfoArray.size());
}

QWidget* EditInfoViewController::cellForRow(TableView* table, const IndexPath& indexPath)
{
    // Cells under kEditCell are created only just below, as EditInfoCell, which the static_cast
    // relies on.
    auto* cell = static_cast<EditInfoCell*>(table->dequeueReusableCell(kEditCell));
    if (!cell) {
        cell = new EditInfoCell;
        cell->setReuseIdentifier(kEditCell);
    }
    fillRow(cell, indexPath.row);
    return cell;
}

void EditInfoViewController::fillRow(EditInfoCell* cell, int row)
{
    // value(row) yields a default ProfileRow for an index outside the list.
    cell->setData(m_personalInfoArray.value(row), row);
    // The text callback is set on every fill, because a cell is reused for any row.
    cell->setTextEditedBlock([this](int tag, const QString& text) { textFieldEditingChanged(tag, text); });
    if (row == EditInfoCell::RegionRow) {
        cell->setEachCityButtonClickedBlock([this](int tag) { m_region->buttonClicked(tag); });
        cell->setRegionTitles(m_region->privenceName(), m_region->cityName(), m_region->districtName());
    } else {
        // Every non-region row clears the callback, so a reused cell that was once the region row
        // stops forwarding button taps.
        cell->setEachCityButtonClickedBlock({});
    }
}

int EditInfoViewController::heightForRow(TableView*, const IndexPath&)
{
    return kRowHeight;
}
