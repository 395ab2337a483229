/*
 * The head of the store detail's appraisal section: a title, then either the appraisal count or
 * 暂无评价, and the look-all button. The count and the store id are read once from the map in the
 * constructor. The count decides which label shows. It also decides whether a tap pushes
 * StoreAppraiseViewController on the owning screen's navigation controller or only shows a tip.
 */
#include "stores/detail/StoreDetailSectionView.h"
#include "platform/ui/Labels.h"

#include "common/Helper.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "stores/appraise/StoreAppraiseViewController.h"

#include <QLabel>
#include <QPushButton>

namespace {
constexpr int kMargin = 15;
} // namespace

StoreDetailSectionView::StoreDetailSectionView(const QVariantMap& data, QWidget* parent)
    : QWidget(parent)
    , m_count(data.value(QStringLiteral("count")).toString().trimmed().toInt())
    , m_storeId(data.value(QStringLiteral("storeId")).toString())
    , m_titleLabel(makeLabel(this, 15, QColor(51, 51, 51)))
    , m_appraiseCountLabel(makeLabel(this, 13, QColor(153, 153, 153)))
    , m_noCommentLabel(makeLabel(this, 13, QColor(153, 153, 153)))
    , m_lookAllAppraiseButton(new QPushButton(QStringLiteral("查看全部"), this))
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    m_titleLabel->setText(QStringLiteral("用户评价"));
    m_noCommentLabel->setText(QStringLiteral("暂无评价"));
    m_lookAllAppraiseButton->setAccessibleName(m_lookAllAppraiseButton->text());
    m_lookAllAppraiseButton->setStyleSheet(
        QStringLiteral("QPushButton { border: none; color: rgb(102, 102, 102); font-size: 13px; }"));
    connect(m_lookAllAppraiseButton, &QPushButton::clicked, this, [this] { gotoAppraiseListButtonClicked(); });

    // A count of 3 shows "3条"; any count of zero or below shows 暂无评价 instead.
    const bool any = m_count > 0;
    m_appraiseCountLabel->setText(any ? QStringLiteral("%1条").arg(m_count) : QString());
    m_appraiseCountLabel->setVisible(any);
    m_noCommentLabel->setVisible(!any);
    resize(Window::kWidth, kHeight);
}

void StoreDetailSectionView::gotoAppraiseListButtonClicked()
{
    if (m_count == 0) {
        Helper::showTip(QStringLiteral("暂无更多评价"));
        return;
    }
    ViewController* screen = owningViewController(this);
    NavigationController* navigation = screen ? screen->navigationController() : nullptr;
    // With no owning screen, or a screen outside a navigation controller, the tap does nothing.
    if (!navigation)
        return;
    auto* list = new StoreAppraiseViewController;
    list->setStoreId(m_storeId);
    navigation->pushViewController(list, true);
}

void StoreDetailSectionView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    const int h = height();
    // The count label and the no-comment label start at the same x, since only one of them shows.
    // The button is 80 wide at the right margin, and every element spans the full height.
    m_titleLabel->setGeometry(kMargin, 0, 70, h);
    m_appraiseCountLabel->setGeometry(kMargin + 72, 0, 80, h);
    m_noCommentLabel->setGeometry(kMargin + 72, 0, 120, h);
    m_lookAllAppraiseButton->setGeometry(w - kMargin - 80, 0, 80, h);
}
