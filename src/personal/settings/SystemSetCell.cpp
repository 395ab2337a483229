/*
 * Draws one settings row: a title on the left, a right-aligned value, and an arrow on every row
 * but the first. A push switch sends its toggles through switchAction to the block the controller
 * sets. setData fills the cell for a given row. prepareForReuse clears the texts and the block, so
 * a reused cell keeps nothing from its previous row.
 */
#include "personal/settings/SystemSetCell.h"

#include "platform/image/ImageView.h"
#include "platform/services/RemoteNotifications.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Images.h"
#include "platform/ui/Labels.h"
#include "platform/ui/Switch.h"

#include <QLabel>
#include <QPainter>

namespace {
constexpr int kArrowWidth = 8;
constexpr int kArrowHeight = 14;
}

SystemSetCell::SystemSetCell(QWidget* parent)
    : TableViewCell(parent)
    , m_titleLabel(makeLabel(this, 15, QColor(51, 51, 51)))
    , m_infoLabel(makeLabel(this, 14, QColor(153, 153, 153), Qt::AlignRight))
    , m_pushSwitch(new Switch(this))
    , m_rightIcon(new ImageView(Images::named(QStringLiteral("cell_arrow"), QSize(kArrowWidth, kArrowHeight)), this))
{
    m_pushSwitch->setAccessibleName(QStringLiteral("消息推送"));
    m_pushSwitch->hide();
    // Toggles reach the controller only through switchAction, which does nothing while no block is
    // set.
    connect(m_pushSwitch, &Switch::toggled, this, [this](bool on) { switchAction(on); });
    resize(375, 50);
}

void SystemSetCell::setData(const Row& data, int row)
{
    // The switch is part of the first row's make-up but never shown.
    m_rightIcon->setVisible(row != 0);
    {
        // The blocker keeps the programmatic setChecked from emitting toggled, so filling a row
        // never runs the block or changes registration.
        const QSignalBlocker quiet(m_pushSwitch);
        // The switch is checked only on row 0, and only when some remote notification type is
        // enabled.
        m_pushSwitch->setChecked(row == 0
                                 && RemoteNotifications::instance().enabledRemoteNotificationTypes()
                                        != RemoteNotifications::None);
    }
    m_pushSwitch->hide();
    m_titleLabel->setText(data.title);
    m_infoLabel->setText(data.info);
    // The row says its value with its name ("清除缓存 0.86M"), and again
    // when the value changes under the focus; its labels add nothing.
    setAccessibleName(data.info.isEmpty() ? data.title : data.title + QLatin1Char(' ') + data.info);
    Accessibility::foldCaption(m_titleLabel);
    Accessibility::foldCaption(m_infoLabel);
}

void SystemSetCell::prepareForReuse()
{
    TableViewCell::prepareForReuse();
    m_titleLabel->clear();
    m_infoLabel->clear();
    m_switchBlock = {};
}

void SystemSetCell::switchAction(bool on)
{
    if (m_switchBlock)
        m_switchBlock(on);
}

void SystemSetCell::resizeEvent(QResizeEvent* event)
{
    TableViewCell::resizeEvent(event);
    const int h = height();
    m_titleLabel->setGeometry(15, 0, width() / 2 - 15, h);
    // The value label runs from the middle to 35 px short of the right edge, leaving room for the
    // arrow; at width 375 it starts at x 187 and is 152 wide.
    m_infoLabel->setGeometry(width() / 2, 0, width() / 2 - 35, h);
    m_rightIcon->setGeometry(width() - 15 - kArrowWidth, (h - kArrowHeight) / 2, kArrowWidth, kArrowHeight);
    // The 51 by 31 switch ends 15 px from the right edge and is centred vertically.
    m_pushSwitch->setGeometry(width() - 66, (h - 31) / 2, 51, 31);
}

void SystemSetCell::paintEvent(QPaintEvent* event)
{
    TableViewCell::paintEvent(event);
    QPainter painter(this);
    // A one-pixel separator runs along the bottom, inset 15 px from the left to line up with the
    // title.
    painter.fillRect(15, height() - 1, width() - 15, 1, QColor(229, 229, 229));
}
