/*
 * A covering notice built from a map: the title text, the button title and a type code that
 * decides what the button does. resizeEvent computes the white box and places the label and button
 * in it, and paintEvent draws the dim background and that box. visibleNotices finds notices among
 * a view's descendants that are visible and not yet removed.
 */
#include "common/controls/showError.h"

#include "platform/NotificationCenter.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

showError::showError(const QVariantMap& data, QWidget* parent) : QWidget(parent)
{
    m_typeCode = data.value("typeCode").toString();

    m_recommendCode = new QLabel(data.value("title").toString(), this);
    m_recommendCode->setAlignment(Qt::AlignCenter);
    m_recommendCode->setWordWrap(true);
    m_recommendCode->setStyleSheet("color: rgb(51, 51, 51); font-size: 16px; background: transparent;");

    const QString buttonTitle = data.value("btnValue").toString();
    m_acceptCLick = new QPushButton(buttonTitle, this);
    m_acceptCLick->setAccessibleName(buttonTitle);
    m_acceptCLick->setStyleSheet("QPushButton { background: rgb(246, 65, 64); color: white;"
                                 " border: none; border-radius: 4px; font-size: 15px; }");
    connect(m_acceptCLick, &QPushButton::clicked, this, [this] { acceptBtnCLick(); });
    setAccessibleName(m_recommendCode->text());
}

void showError::acceptBtnCLick()
{
    // Any type code other than these two leaves the button doing nothing.
    if (m_typeCode == QLatin1String("cusume")) {
        NotificationCenter::defaultCenter().postNotification(QStringLiteral("AlertYesorNO"),
                                                              QStringLiteral("yes"));
    } else if (m_typeCode == QLatin1String("home")) {
        // Marked removed and detached at once, so visibleNotices stops reporting it before the
        // deferred delete runs.
        m_removed = true;
        hide();
        setParent(nullptr);
        deleteLater();
    }
}

QList<showError*> showError::visibleNotices(QWidget* view)
{
    QList<showError*> result;
    if (!view)
        return result;
    for (showError* notice : view->findChildren<showError*>())
        if (!notice->isRemoved() && notice->isVisibleTo(view))
            result << notice;
    return result;
}

void showError::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Alpha 0.6*255, truncated to 153.
    painter.fillRect(rect(), QColor(0, 0, 0, int(0.6 * 255)));
    // The message and its button sit on a white box, as every alert does.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(m_box, 4, 4);
}

void showError::resizeEvent(QResizeEvent*)
{
    constexpr int kMargin = 30;
    constexpr int kPadding = 20;
    constexpr int kButtonHeight = 40;
    const int w = width();
    const int labelWidth = std::max(0, w - 2 * (kMargin + kPadding));
    const int labelHeight = std::max(m_recommendCode->heightForWidth(labelWidth), 20);
    const int boxHeight = kPadding + labelHeight + kPadding + kButtonHeight + kPadding;
    // The box is centred on 40% of the height. Example 375×667 with a one-line label: label 275
    // wide and 20 high, box 120 high, top 266-60 = 206.
    const int top = int(height() * 0.4) - boxHeight / 2;
    m_box = QRect(kMargin, top, std::max(0, w - 2 * kMargin), boxHeight);
    m_recommendCode->setGeometry(kMargin + kPadding, top + kPadding, labelWidth, labelHeight);
    // The button is fixed at 140 wide and centred: x (375-140)/2 = 117.
    m_acceptCLick->setGeometry((w - 140) / 2, top + kPadding + labelHeight + kPadding, 140, kButtonHeight);
}

// The notice covers its view: nothing under it takes a touch.
void showError::mousePressEvent(QMouseEvent* event) { event->accept(); }
