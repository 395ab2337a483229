/*
 * Builds the headline row: a brand label, a vertical CycleBannerView of titles to its right, and a
 * transparent button laid over the whole row. setInfoArray feeds in the titles and hooks the
 * banner's scroll callback, which keeps m_index and the button's accessible name on the entry on
 * screen. A click hands m_index to the click block.
 */
#include "stores/home/HomeHeadlineCell.h"

#include "core/shell/Brand.h"
#include "platform/ui/CycleBannerView.h"
#include "stores/home/HomeViewsCommon.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

namespace {
const int kLeft = 15;
const int kLogoWidth = 80;
const int kTickerGap = 10;
} // namespace

HomeHeadlineCell::HomeHeadlineCell(QWidget* parent)
    : TableViewCell(parent)
    , m_logoLabel(new QLabel(QStringLiteral("禾悦坊头条"), this))
    , m_headlineView(new CycleBannerView(this))
    , m_button(new QPushButton(this))
{
    setSelectionStyle(SelectionStyle::None);
    QFont logoFont = m_logoLabel->font();
    logoFont.setPixelSize(14);
    logoFont.setBold(true);
    m_logoLabel->setFont(logoFont);
    QPalette pal = m_logoLabel->palette();
    pal.setColor(QPalette::WindowText, Brand::color());
    m_logoLabel->setPalette(pal);
    m_logoLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_button->setFlat(true);
    m_button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
    m_button->setAccessibleName(QStringLiteral("禾悦坊头条"));
    m_button->setFocusPolicy(Qt::NoFocus);
    connect(m_button, &QPushButton::clicked, this, [this] { clickAction(); });
    // The headline the keyboard is on stays until the focus leaves.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (now == m_button || old == m_button)
            m_headlineView->setAutoScroll(now != m_button);
    });

    // Unqualified height() here is the static 38, so the cell starts at screen width by 38.
    resize(int(HomeViews::screenWidth()), int(height()));
}

double HomeHeadlineCell::height()
{
    return 38;
}

void HomeHeadlineCell::setInfoArray(const QVariantList& infoArray)
{
    m_headlineView->setAutoScrollTimeInterval(3.0);
    m_headlineView->setScrollDirection(CycleBannerView::ScrollDirection::Vertical);
    // QWidget::height() is the cell's laid-out height, not the static row height, so each title
    // line fills the row as it stands.
    m_headlineView->setTitleLabelHeight(QWidget::height());
    QFont font = m_headlineView->font();
    font.setPixelSize(13);
    m_headlineView->setTitleLabelTextFont(font);
    m_headlineView->setTitleLabelTextColor(QColor(34, 34, 34));
    m_headlineView->setTitleLabelBackgroundColor(Qt::white);
    m_headlineView->setItemDidScrollOperationBlock([this](int index) {
        m_index = index;
        nameButton();
    });
    // An entry without a title keeps its place as an empty line, so that the
    // index reported still names the entry the screen holds.
    QStringList titles;
    for (const QVariant& entry : infoArray)
        titles << HomeViews::textOf(entry.toMap(), QStringLiteral("title"));
    m_headlineView->setTitlesGroup(titles);
    nameButton();
}

void HomeHeadlineCell::nameButton()
{
    // Heard by what it says; an entry without a title by the row's name.
    const QString title = m_headlineView->titlesGroup().value(m_index);
    // An index past the titles gives an empty string from value(), so it also falls back to the
    // row's name.
    m_button->setAccessibleName(title.isEmpty() ? QStringLiteral("禾悦坊头条") : title);
}

void HomeHeadlineCell::clickAction()
{
    if (m_clickBlock) {
        // The block is copied first so it stays alive even if the callback replaces m_clickBlock
        // while running.
        auto block = m_clickBlock;
        block(m_index);
    }
}

void HomeHeadlineCell::resizeEvent(QResizeEvent* event)
{
    TableViewCell::resizeEvent(event);
    const int w = width();
    const int h = QWidget::height();
    m_logoLabel->setGeometry(kLeft, 0, kLogoWidth, h);
    const int tickerLeft = kLeft + kLogoWidth + kTickerGap;
    // The ticker starts after the logo and gap and stops kLeft short of the right edge. At width
    // 375 it starts at 105 and is 375 - 15 - 105 = 255 wide. qMax keeps a narrow cell from a
    // negative width.
    m_headlineView->setGeometry(tickerLeft, 0, qMax(0, w - kLeft - tickerLeft), h);
    m_button->setGeometry(rect());
    // Raised last so the full-row button sits above the label and ticker and gets every tap.
    m_button->raise();
}
