/*
 * Lays out an appraisal cell with a grey reply box under it, showing a store label, the first
 * reply's time and its wrapped content. layoutExtra places the box only when apply is set but
 * always returns the row's bottom, and the static replyBottom computes that same bottom from the
 * reply text alone, before any cell exists.
 */
#include "stores/appraise/StoreDetailReplyCell.h"
#include "platform/ui/Labels.h"

#include "platform/ui/PagingScrollView.h"
#include "platform/ui/TextLayout.h"

#include <QLabel>

namespace {
constexpr int kMargin = 15;
constexpr int kInset = 8;
constexpr int kTimeWidth = 150;
constexpr int kReplyFont = 13;

// Width of the reply text: the row loses a margin on each side and the box an inset on each side,
// so width 375 gives 375 − 30 − 16 = 329; it never drops below 0.
int replyTextWidth(int width)
{
    return qMax(0, width - 2 * kMargin - 2 * kInset);
}

int replyBoxHeight(const QString& replyContent, int width)
{
    // 28 pixels for the label row, then the wrapped reply text, then a bottom inset; the font is
    // the one the content label is given, so measured and shown heights agree.
    return 28 + TextLayout::wrappedHeight(TextLayout::labelFont(kReplyFont), replyContent, replyTextWidth(width))
        + kInset;
}
} // namespace

StoreDetailReplyCell::StoreDetailReplyCell(QWidget* parent)
    : StoreAppraisalCell(parent)
    , m_replyBgView(new QWidget(this))
    , m_storeLaebl(makeLabel(m_replyBgView, 13, QColor(246, 65, 64), Qt::AlignLeft))
    , m_storeReplyTimeLabel(makeLabel(m_replyBgView, 12, QColor(153, 153, 153), Qt::AlignRight))
    , m_storeReplyContentLabel(makeLabel(m_replyBgView, 13, QColor(102, 102, 102), Qt::AlignLeft))
{
    m_replyBgView->setAutoFillBackground(true);
    QPalette pal = m_replyBgView->palette();
    pal.setColor(QPalette::Window, QColor(245, 245, 245));
    m_replyBgView->setPalette(pal);
    m_storeLaebl->setText(QStringLiteral("商家回复:"));
    m_storeReplyContentLabel->setFont(TextLayout::labelFont(kReplyFont));
    m_storeReplyContentLabel->setWordWrap(true);
    m_storeReplyContentLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

StoreAppraisalCell::ViewerStyle StoreDetailReplyCell::viewerStyle() const
{
    return ViewerStyle{};
}

QWidget* StoreDetailReplyCell::thumbnailHolder(int)
{
    return imageScrollView()->contentView();
}

void StoreDetailReplyCell::fillExtra(const StoreAppraisal& appraisal)
{
    const QList<StoreAppraisal::Reply> replies = appraisal.replies();
    // value(0) yields a default Reply when there are no replies, so the labels are emptied rather
    // than left with a previous appraisal's text.
    const StoreAppraisal::Reply first = replies.value(0);
    m_storeReplyContentLabel->setText(first.content);
    m_storeReplyTimeLabel->setText(first.addTime);
}

int StoreDetailReplyCell::replyBottom(int top, const QString& replyContent, int width)
{
    // Adds the same 10-pixel gap that layoutExtra returns, so a height computed from text alone
    // matches the laid-out row.
    return top + replyBoxHeight(replyContent, width) + 10;
}

void StoreDetailReplyCell::prepareForReuse()
{
    StoreAppraisalCell::prepareForReuse();
    // The store label keeps its fixed text; only the reply-specific labels are cleared.
    m_storeReplyContentLabel->clear();
    m_storeReplyTimeLabel->clear();
}

int StoreDetailReplyCell::layoutExtra(int top, int width, bool apply)
{
    const int inner = qMax(0, width - 2 * kMargin);
    const int textWidth = replyTextWidth(width);
    const int contentHeight = wrappedHeight(m_storeReplyContentLabel, textWidth);
    const int boxHeight = replyBoxHeight(m_storeReplyContentLabel->text(), width);
    if (apply) {
        m_replyBgView->setGeometry(kMargin, top, inner, boxHeight);
        m_storeLaebl->setGeometry(kInset, 6, 80, 18);
        // The time label ends one inset from the box's right edge: width 375 gives inner 345 and
        // puts it at x 345 − 8 − 150 = 187.
        m_storeReplyTimeLabel->setGeometry(inner - kInset - kTimeWidth, 6, kTimeWidth, 18);
        m_storeReplyContentLabel->setGeometry(kInset, 28, textWidth, contentHeight);
    }
    return top + boxHeight + 10;
}
