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
    m_recommendCode->setStyleSheet("color: white; font-size: 16px; background: transparent;");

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
    if (m_typeCode == QLatin1String("cusume")) {
        NotificationCenter::defaultCenter().postNotification(QStringLiteral("AlertYesorNO"),
                                                              QStringLiteral("yes"));
    } else if (m_typeCode == QLatin1String("home")) {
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
    painter.fillRect(rect(), QColor(0, 0, 0, int(0.6 * 255)));
}

void showError::resizeEvent(QResizeEvent*)
{
    const int w = width();
    const int labelWidth = std::max(0, w - 60);
    const int labelHeight = m_recommendCode->heightForWidth(labelWidth);
    const int top = int(height() * 0.4) - labelHeight / 2;
    m_recommendCode->setGeometry(30, top, labelWidth, std::max(labelHeight, 20));
    m_acceptCLick->setGeometry((w - 140) / 2, top + std::max(labelHeight, 20) + 24, 140, 40);
}

// The notice covers its view: nothing under it takes a touch.
void showError::mousePressEvent(QMouseEvent* event) { event->accept(); }
