/*
 * Shows one menu row of the older personal page: an icon and a title chosen by section and row,
 * plus a bottom line only in section 2. The titles come from a static table that also gives the
 * controller its section and row counts.
 */
#include "personal/older/PersonalCell.h"

#include "platform/image/ImageView.h"
#include "platform/ui/Images.h"

#include <QLabel>

namespace {
constexpr int kIconSize = 22;
}

const QList<QStringList>& PersonalCell::personalTitleArray()
{
    static const QList<QStringList> titles = {
        {QStringLiteral("买单记录")},
        {QStringLiteral("DOD")},
        {QStringLiteral("我的评价"), QStringLiteral("我的收藏"), QStringLiteral("帮助中心"), QStringLiteral("我的推荐码")},
    };
    return titles;
}

PersonalCell::PersonalCell(QWidget* parent)
    : TableViewCell(parent)
    , m_titleIcon(new ImageView(this))
    , m_titleLabel(new QLabel(this))
    , m_lineView(new QWidget(this))
{
    m_titleIcon->setContentMode(ImageView::ContentMode::AspectFit);
    m_titleLabel->setStyleSheet("color: rgb(51, 51, 51); font-size: 15px;");
    m_lineView->setAutoFillBackground(true);
    QPalette pal = m_lineView->palette();
    pal.setColor(QPalette::Window, QColor(230, 230, 230));
    m_lineView->setPalette(pal);
    m_lineView->hide();
}

void PersonalCell::setDataWithIndexPath(const IndexPath& indexPath)
{
    m_titleIcon->setImage(
        Images::named(QStringLiteral("personal_titleIcon%1_%2").arg(indexPath.section).arg(indexPath.row)));
    // value() gives an empty title for an index outside the table instead of failing.
    const QString title = personalTitleArray().value(indexPath.section).value(indexPath.row);
    m_titleLabel->setText(title);
    setAccessibleName(title);
    m_lineView->setVisible(indexPath.section == 2);
}

void PersonalCell::prepareForReuse()
{
    TableViewCell::prepareForReuse();
    // Clearing here stops a reused cell from showing the previous row's icon, title or line before
    // setDataWithIndexPath runs.
    m_titleIcon->setImage(QPixmap());
    m_titleLabel->clear();
    m_lineView->hide();
}

void PersonalCell::resizeEvent(QResizeEvent*)
{
    m_titleIcon->setGeometry(15, (height() - kIconSize) / 2, kIconSize, kIconSize);
    // The label starts at x 49, and a width of width()-64 ends it 15 short of the right edge.
    m_titleLabel->setGeometry(15 + kIconSize + 12, 0, qMax(0, width() - 64), height());
    m_lineView->setGeometry(15, height() - 1, qMax(0, width() - 15), 1);
}
