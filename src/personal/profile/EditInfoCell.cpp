/*
 * A profile-editing row that, by its row index, shows an avatar image, three region buttons
 * (province, city, district) or a right-aligned text field; setData picks which one and whether
 * the field can be edited. Typed text goes out through m_textBlock as (row + 1, text), after being
 * cut to kTextLimit visible characters. Region taps go out through m_cityBlock with the button's
 * tag, 1 to 3. prepareForReuse clears the text, the region titles, the image and both callbacks,
 * so the callbacks must be set again for each use of a recycled cell.
 */
#include "personal/profile/EditInfoCell.h"

#include "common/Helper.h"
#include "common/views/IconImageView.h"
#include "platform/image/RemoteImageLoader.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Images.h"
#include "platform/ui/Labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTextBoundaryFinder>
#include <QUrl>

namespace {

constexpr int kAvatarSide = 40;
const char* const kTag = "tag";

const QStringList kPlaceholders{
    QString(),
    QStringLiteral("用户名一旦输入无法修改"),
    QStringLiteral("请选择您的性别"),
    QStringLiteral("请选择您的出生年月日"),
    QStringLiteral("绑定您的手机"),
    QStringLiteral("绑定您的邮箱"),
    QString(),
    QStringLiteral("请填写详细地址"),
};

// The first `limit` characters of `text`, counted as the user sees them.
QString firstCharacters(const QString& text, int limit)
{
    // It counts grapheme boundaries, not code units. "a👍🏽b" with a limit of 2 gives "a👍🏽": two
    // characters, though five UTF-16 units.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (int count = 0; count < limit; ++count) {
        const qsizetype next = finder.toNextBoundary();
        // Past the last boundary the finder returns -1, so a text shorter than the limit comes
        // back whole.
        if (next < 0)
            break;
        end = next;
    }
    return text.left(end);
}

void setName(QWidget* widget, const QString& name)
{
    // Qt tells readers of every name set, the same one too.
    if (widget->accessibleName() != name)
        widget->setAccessibleName(name);
}

QPushButton* makeRegionButton(int tag, const QString& level, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    // The tag is what cityButtonClicked reports; "level" is the prefix of the accessible name
    // built in setRegionTitles.
    button->setProperty(kTag, tag);
    button->setProperty("level", level);
    button->setAccessibleName(level);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid rgb(221, 221, 221); border-radius: 3px;"
                                         " background: white; color: rgb(51, 51, 51); font-size: 13px; }"));
    button->setFixedHeight(30);
    return button;
}

} // namespace

EditInfoCell::EditInfoCell(QWidget* parent)
    : TableViewCell(parent)
    , m_titleLabel(makeLabel(this, 15, QColor(51, 51, 51)))
    , m_contentTextField(new QLineEdit(this))
    , m_headerIcon(new IconImageView(this))
    , m_addressBgView(new QWidget(this))
    , m_provinceButton(makeRegionButton(1, QStringLiteral("省份"), m_addressBgView))
    , m_cityButton(makeRegionButton(2, QStringLiteral("城市"), m_addressBgView))
    , m_districtButton(makeRegionButton(3, QStringLiteral("区域"), m_addressBgView))
{
    m_contentTextField->setFrame(false);
    m_contentTextField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_contentTextField->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none;"
                                                     " color: rgb(102, 102, 102); font-size: 14px; }"));
    auto* buttons = new QHBoxLayout(m_addressBgView);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    for (QPushButton* button : {m_provinceButton, m_cityButton, m_districtButton}) {
        // Each button gets stretch 1, so the three split the strip evenly with 8-pixel gaps.
        buttons->addWidget(button, 1);
        connect(button, &QPushButton::clicked, this, [this, button] { cityButtonClicked(button); });
    }
    // textEdited fires only for user typing, so setText from setData or from the cut in
    // textFieldDidChange does not call textFieldDidChange again.
    connect(m_contentTextField, &QLineEdit::textEdited, this, &EditInfoCell::textFieldDidChange);
    // Return only closes the keyboard.
    connect(m_contentTextField, &QLineEdit::returnPressed, m_contentTextField, [this] { m_contentTextField->clearFocus(); });
    resize(375, 50);
}

void EditInfoCell::setData(const ProfileRow& data, int row)
{
    m_row = row;
    m_titleLabel->setText(data.title);
    // A row opens a picker or a binding on its value: it says both
    // ("性别 女"), and the new value as it changes under the focus. The
    // title label adds nothing to the row or its field.
    const bool valued = row != AvatarRow && row != RegionRow && !data.info.isEmpty();
    setName(this, valued ? data.title + QLatin1Char(' ') + data.info : data.title);
    Accessibility::foldCaption(m_titleLabel);
    m_headerIcon->setVisible(row == AvatarRow);
    m_addressBgView->setVisible(row == RegionRow);
    m_contentTextField->setVisible(row != AvatarRow && row != RegionRow);
    // Text is replaced only when it differs, because setText would move the cursor and drop the
    // undo history of an edit in progress.
    if (m_contentTextField->text() != data.info)
        m_contentTextField->setText(data.info);
    m_contentTextField->setPlaceholderText(kPlaceholders.value(row));
    setName(m_contentTextField, data.title);
    // A nickname once given cannot be changed here.
    const bool editable = (row == NicknameRow && data.info.isEmpty()) || row == AddressRow;
    m_contentTextField->setEnabled(editable);
    m_contentTextField->setFocusPolicy(editable ? Qt::StrongFocus : Qt::NoFocus);
    // A field that cannot be edited also lets mouse events pass through to the cell under it.
    m_contentTextField->setAttribute(Qt::WA_TransparentForMouseEvents, !editable);
    const QString avatar = row == AvatarRow ? data.info : QString();
    // m_avatar holds the last image source given to the icon, empty for rows other than the avatar
    // row; an unchanged value skips reloading. After prepareForReuse resets it to no value, it
    // compares unequal even to an empty string, so the next setData always sets the image.
    if (m_avatar == avatar)
        return;
    m_avatar = avatar;
    if (row == AvatarRow) {
        setName(m_headerIcon, data.title);
        // The default person image, sized to the 40-pixel avatar, is the placeholder; an empty
        // info passes an empty QUrl.
        RemoteImageLoader::instance().setImageWithURL(
            m_headerIcon, data.info.isEmpty() ? QUrl() : QUrl(data.info),
            Images::named(QStringLiteral("defaultPersonImage"), QSize(kAvatarSide, kAvatarSide)));
    } else {
        // Rows other than the avatar row give the icon an empty URL, clearing its image.
        RemoteImageLoader::instance().setImageWithURL(m_headerIcon, QUrl());
    }
}

void EditInfoCell::setRegionTitles(const QString& province, const QString& city, const QString& district)
{
    const QStringList titles{province, city, district};
    const QList<QPushButton*> buttons{m_provinceButton, m_cityButton, m_districtButton};
    for (int i = 0; i < 3; ++i) {
        buttons[i]->setText(titles[i]);
        // The accessible name pairs the level with the value, for example "省份 广东"; an empty title
        // leaves only the level and a space.
        setName(buttons[i], buttons[i]->property("level").toString() + QLatin1Char(' ') + titles[i]);
    }
}

void EditInfoCell::prepareForReuse()
{
    TableViewCell::prepareForReuse();
    // -1 marks no row until setData is called again.
    m_row = -1;
    m_avatar.reset();
    m_titleLabel->clear();
    m_contentTextField->clear();
    setRegionTitles(QString(), QString(), QString());
    RemoteImageLoader::instance().setImageWithURL(m_headerIcon, QUrl());
    // Dropping both callbacks means a reused cell never reports to the handlers of its previous
    // use.
    m_cityBlock = {};
    m_textBlock = {};
}

void EditInfoCell::cityButtonClicked(QPushButton* sender)
{
    // A null sender or a missing callback means the tap is ignored.
    if (sender && m_cityBlock)
        m_cityBlock(sender->property(kTag).toInt());
}

void EditInfoCell::textFieldDidChange(const QString& text)
{
    // The limit and its tip agree: 30 characters fit, the 31st is cut. A
    // character is what the user sees as one (an emoji with its modifiers),
    // so a cut never leaves half of one to go out as "?".
    const QString value = firstCharacters(text, kTextLimit);
    // The lengths are compared in UTF-16 units, so only input that was cut is rewritten and brings
    // up the tip. The value reported below is the cut one either way.
    if (value.size() < text.size()) {
        m_contentTextField->setText(value);
        // Only the nickname and address rows are editable, so every row but the nickname row gets
        // the address message.
        Helper::showTip(m_row == NicknameRow ? QStringLiteral("用户名字数限制30字")
                                             : QStringLiteral("详细地址字数限制30字"));
    }
    if (m_textBlock)
        m_textBlock(m_row + 1, value);
}

void EditInfoCell::resizeEvent(QResizeEvent* event)
{
    TableViewCell::resizeEvent(event);
    const int h = height();
    // The columns are fixed: the title from x 15, 80 wide; the field and region strip from x 100
    // to 15 pixels short of the right edge. The 40-pixel avatar is centred vertically, so at a
    // height of 50 its top is at 5.
    m_titleLabel->setGeometry(15, 0, 80, h);
    m_contentTextField->setGeometry(100, 0, width() - 115, h);
    m_headerIcon->setGeometry(width() - 15 - kAvatarSide, (h - kAvatarSide) / 2, kAvatarSide, kAvatarSide);
    m_addressBgView->setGeometry(100, (h - 30) / 2, width() - 115, 30);
}

void EditInfoCell::paintEvent(QPaintEvent* event)
{
    TableViewCell::paintEvent(event);
    QPainter painter(this);
    // A 1-pixel separator along the bottom, inset 15 pixels on the left, drawn after the base
    // paint so it sits on top.
    painter.fillRect(15, height() - 1, width() - 15, 1, QColor(229, 229, 229));
}
