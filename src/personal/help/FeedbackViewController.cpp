/*
 * Builds the feedback form and sends its text. viewDidLoad stacks the intro, the text view and the
 * submit button in one column, and a tap on the button runs submit. submit checks the text
 * locally, shows the loading state and passes the text, with a key from m_feedbackKey, to the
 * network request. Each of the three reply callbacks hides the loading state, and the success and
 * error ones also settle the key. Only a reply with status 1 empties the text view, and a press
 * elsewhere on the screen takes focus from the text view.
 */
#include "personal/help/FeedbackViewController.h"

#include "common/Helper.h"
#include "common/controls/CustomButton.h"
#include "common/controls/PKPTextView.h"
#include "core/network/Json.h"
#include "core/network/NetRequest.h"
#include "platform/ui/Labels.h"

#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

const QString kFeedbackPath = QStringLiteral("plugins/appapi/index.php?app=feedback&act=add_feedback");

const QString kIntro = QStringLiteral("欢迎您提出宝贵的意见和建议，您留下的每个字将能帮助我们更完善我们的软件");
const QString kPlaceholder = QStringLiteral("请输入你的反馈意见（500字以内）");
const QString kEmpty = QStringLiteral("请输入您的反馈意见");
const QString kTooLong = QStringLiteral("反馈意见不能超过500字");

constexpr int kMargin = 15;
constexpr int kGap = 20;
constexpr int kIntroHeight = 45;
constexpr int kTextHeight = 120;
constexpr int kButtonInset = 60;
constexpr int kButtonHeight = 40;

// Characters as the reader counts them: an emoji is one.
qsizetype characterCount(const QString& text)
{
    // toUcs4 counts each code point once, so a character outside the Basic Multilingual Plane,
    // stored as a surrogate pair, counts 1 here where QString::size() would give 2.
    return text.toUcs4().size();
}

} // namespace

FeedbackViewController::FeedbackViewController(QWidget* parent) : BaseViewController(parent) {}

void FeedbackViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(QStringLiteral("意见反馈"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(241, 242, 244));
    setPalette(pal);

    auto* layout = new QVBoxLayout(this);
    // The same space under the bar as the other forms.
    layout->setContentsMargins(kMargin, kMargin, kMargin, 0);
    layout->setSpacing(0);

    QLabel* intro = makeLabel(this, 14, QColor(102, 102, 102));
    intro->setWordWrap(true);
    intro->setText(kIntro);
    intro->setFixedHeight(kIntroHeight);
    layout->addWidget(intro);
    layout->addSpacing(kGap);

    m_textView = new PKPTextView(this);
    m_textView->setPlaceholder(kPlaceholder);
    m_textView->setPlaceholderTextColor(QColor(172, 173, 174));
    m_textView->setFixedHeight(kTextHeight);
    m_textView->setAccessibleName(QStringLiteral("反馈意见"));
    layout->addWidget(m_textView);
    layout->addSpacing(kGap);

    m_submitButton = new CustomButton(0, 0, 0, kButtonHeight, QColor(246, 65, 64), Qt::white, 16,
                                      QStringLiteral("提交"), QPixmap(), this);
    m_submitButton->setCornerRadius(5);
    m_submitButton->setFixedHeight(kButtonHeight);
    m_submitButton->setAccessibleName(QStringLiteral("提交"));
    connect(m_submitButton, &QPushButton::clicked, this, [this] { submit(); });
    auto* row = new QHBoxLayout;
    // The outer layout already insets by kMargin, so the row adds only the difference: with
    // kButtonInset 60 and kMargin 15, each side gets 45 more, which leaves the button 60 from the
    // screen edge.
    row->setContentsMargins(kButtonInset - kMargin, 0, kButtonInset - kMargin, 0);
    row->addWidget(m_submitButton);
    layout->addLayout(row);
    layout->addStretch(1);
}

void FeedbackViewController::submit()
{
    // One submission at a time: a second tap would send the text twice.
    if (!m_textView || isLoading())
        return;
    const QString content = m_textView->text();
    // A text of only spaces or new lines is refused as blank, but the text sent is the untrimmed
    // one.
    if (content.trimmed().isEmpty()) {
        Helper::showTip(kEmpty);
        return;
    }
    if (characterCount(content) > kMaxLength) {
        Helper::showTip(kTooLong);
        return;
    }
    const QVariantMap parameters{{QStringLiteral("content"), content}};
    showLoading();
    NetRequest::getInstance().getJsonWithUrl(
        kFeedbackPath, parameters, m_feedbackKey.keyFor(parameters), this,
        [this](const NetReply& reply) {
            m_feedbackKey.settle();
            hideLoading();
            // Only status 1 clears the text; any other status leaves it for editing. The server's
            // msg is shown as the tip either way.
            if (Json::integer(Json::at(reply, QStringLiteral("status"))) == 1)
                m_textView->setText(QString());
            Helper::showTip(Json::text(Json::at(reply, QStringLiteral("msg"))));
        },
        // The gateway has tipped; the text stays for another try.
        [this](const NetError&) {
            m_feedbackKey.settle();
            hideLoading();
        },
        // Kept or not: a resubmit of the same text asks for this one again.
        [this] { hideLoading(); });
}

void FeedbackViewController::mousePressEvent(QMouseEvent* event)
{
    // This handler only sees presses that no child widget took, so a press on the bare form ends
    // editing before the base handler runs.
    if (m_textView)
        m_textView->clearFocus();
    BaseViewController::mousePressEvent(event);
}
