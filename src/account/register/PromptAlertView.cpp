/*
 * Shows a white, rounded box with the recommendation question and two buttons over a
 * half-transparent black fill that covers the whole widget. Both buttons go through acceptBtnCLick
 * with a tag, and it posts the answer and takes the view down. resizeEvent keeps the box 30 px in
 * from each side and centres it vertically, with a height that follows the wrapped question.
 */
#include "account/register/PromptAlertView.h"

#include "platform/NotificationCenter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The constructor puts the data's "recommendCode" text in place of the '#'.
const QString kQuestion = QStringLiteral("您的好友推荐码为 # ，是否使用该推荐码注册？");
// The notification name for the answer; its payload is "yes" or "no".
const QString kAnswer = QStringLiteral("acceptYesOrNo");

QPushButton* makeButton(const QString& title, const QString& style, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    // The accessible name is the visible title, and the fixed 40 px height gives both buttons the
    // same height side by side.
    button->setAccessibleName(title);
    button->setFixedHeight(40);
    button->setStyleSheet(style);
    return button;
}

} // namespace

PromptAlertView::PromptAlertView(const QVariantMap& data, QWidget* parent) : QWidget(parent)
{
    m_box = new QWidget(this);
    m_box->setObjectName(QStringLiteral("box"));
    m_box->setStyleSheet(QStringLiteral("#box { background: white; border-radius: 4px; }"));

    // kQuestion is copied first because QString::replace changes the string in place and the
    // constant cannot be changed.
    m_recommendCode = new QLabel(QString(kQuestion).replace(QLatin1Char('#'), data.value("recommendCode").toString()),
                                 m_box);
    m_recommendCode->setWordWrap(true);
    m_recommendCode->setAlignment(Qt::AlignCenter);
    m_recommendCode->setStyleSheet(QStringLiteral("color: rgb(51, 51, 51); font-size: 15px;"));

    m_acceptButton = makeButton(QStringLiteral("接受"),
                                QStringLiteral("QPushButton { background: rgb(246, 65, 64); color: white;"
                                               " border: none; border-radius: 4px; font-size: 15px; }"),
                                m_box);
    m_declineButton = makeButton(QStringLiteral("不接受"),
                                 QStringLiteral("QPushButton { background: rgb(239, 239, 239); color: rgb(51, 51, 51);"
                                                " border: none; border-radius: 4px; font-size: 15px; }"),
                                 m_box);
    // These tags match the mapping in acceptBtnCLick: accept is 0 and decline is 1.
    connect(m_acceptButton, &QPushButton::clicked, this, [this] { acceptBtnCLick(0); });
    connect(m_declineButton, &QPushButton::clicked, this, [this] { acceptBtnCLick(1); });

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    // Decline is added first, so it sits on the left and accept sits on the right.
    buttons->addWidget(m_declineButton);
    buttons->addWidget(m_acceptButton);
    auto* layout = new QVBoxLayout(m_box);
    layout->setContentsMargins(20, 24, 20, 16);
    layout->setSpacing(20);
    layout->addWidget(m_recommendCode);
    layout->addLayout(buttons);
    // A screen reader reads the whole widget as the full question, with the code already filled
    // in.
    setAccessibleName(m_recommendCode->text());
}

void PromptAlertView::acceptBtnCLick(int tag)
{
    // For "yes" the view is detached before the post, and for "no" it is detached after. The
    // object is only deleted later, so it is still alive during the post in both cases. Only the
    // tags 0 and 1 act.
    if (tag == 0) {
        removeFromSuperview();
        NotificationCenter::defaultCenter().postNotification(kAnswer, QStringLiteral("yes"));
    } else if (tag == 1) {
        NotificationCenter::defaultCenter().postNotification(kAnswer, QStringLiteral("no"));
        removeFromSuperview();
    }
}

void PromptAlertView::removeFromSuperview()
{
    // The flag is set first so that isRemoved reads true at once. setParent(nullptr) pulls the
    // alert off the covered view right away, and deleteLater lets the click handler that called
    // this return on a live object.
    m_removed = true;
    hide();
    setParent(nullptr);
    deleteLater();
}

void PromptAlertView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // 0.5 * 255 is 127.5, which int cuts to 127: black at about half opacity.
    painter.fillRect(rect(), QColor(0, 0, 0, int(0.5 * 255)));
}

void PromptAlertView::resizeEvent(QResizeEvent*)
{
    // Example: a 375x667 widget gives a width of 315. If the layout asks for 110 px, the 120 px
    // floor applies and y is (667-120)/2 = 273. A -1 from the layout also ends at 120. The max
    // with 0 keeps a narrow widget from giving a negative width.
    const int w = std::max(0, width() - 60);
    const int h = m_box->layout()->heightForWidth(w);
    m_box->setGeometry(30, (height() - std::max(h, 120)) / 2, w, std::max(h, 120));
}

// The alert covers its view: nothing under it takes a touch.
void PromptAlertView::mousePressEvent(QMouseEvent* event) { event->accept(); }
