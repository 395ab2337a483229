/*
 * Builds the consumption header and its two cells, with each label placed by hand in resizeEvent.
 * Captions and figures live in parallel lists paired by index, and the same pairing drives both
 * the layout and the accessibility links. setFigures and setData only set text from the summary
 * map; a wholly empty map shows zeros.
 */
#include "personal/consume/ConsumeViews.h"

#include "core/shell/Brand.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Labels.h"
#include "platform/ui/Window.h"

#include <QLabel>

namespace {

const QString kZero = QStringLiteral("0.00");
constexpr int kMargin = 15;

// Grey, 14-pixel, left-aligned caption; figure() makes the darker, right-aligned 15-pixel value
// label.
QLabel* caption(QWidget* parent, const QString& text)
{
    QLabel* label = makeLabel(parent, 14, QColor(102, 102, 102));
    label->setText(text);
    return label;
}

QLabel* figure(QWidget* parent)
{
    return makeLabel(parent, 15, QColor(51, 51, 51), Qt::AlignRight);
}

// Each figure is heard with its caption, and the caption not again alone.
void hearWithCaptions(const QList<QLabel*>& figures, const QList<QLabel*>& captions)
{
    // Pairs by index and stops at the shorter list, so an extra label in either list gets no
    // pairing.
    for (int i = 0; i < captions.size() && i < figures.size(); ++i)
        Accessibility::makeFigure(figures[i], captions[i]);
}

QString value(const QVariantMap& data, const char* key)
{
    // A missing key yields an empty string, not "0.00".
    return data.value(QLatin1String(key)).toString();
}

// Caption on the left, figure on the right, one line per pair from `top`.
void placeLines(const QList<QLabel*>& captions, const QList<QLabel*>& figures, int top, int width, int step)
{
    // E.g. the personal cell at width 375 with top 16 and step 32: captions at (15,16) and
    // (15,48), 187 wide; figures at x 187, 172 wide.
    for (int i = 0; i < captions.size() && i < figures.size(); ++i) {
        captions[i]->setGeometry(kMargin, top + i * step, width / 2, 24);
        figures[i]->setGeometry(width / 2, top + i * step, width / 2 - kMargin, 24);
    }
}

} // namespace

ConsumeHeaderView::ConsumeHeaderView(const QVariantMap& data, QWidget* parent)
    : QWidget(parent)
    , m_currentCaption(makeLabel(this, 14, Qt::white, Qt::AlignHCenter))
    , m_personalCaption(makeLabel(this, 14, Qt::white, Qt::AlignHCenter))
    , m_currentDODLab(makeLabel(this, 26, Qt::white, Qt::AlignHCenter))
    , m_personalDODLab(makeLabel(this, 26, Qt::white, Qt::AlignHCenter))
{
    Q_UNUSED(data);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Brand::color());
    setPalette(pal);
    m_currentCaption->setText(QStringLiteral("当前DOD"));
    m_personalCaption->setText(QStringLiteral("个人积分"));
    hearWithCaptions({m_currentDODLab, m_personalDODLab}, {m_currentCaption, m_personalCaption});
    // Zeros until the controller calls setFigures; the resize gives the header its starting size
    // of screen width by 190.
    setFigures(kZero, kZero);
    resize(Window::kWidth, kHeight);
}

void ConsumeHeaderView::setFigures(const QString& currentDod, const QString& personalDod)
{
    m_currentDODLab->setText(currentDod);
    m_personalDODLab->setText(personalDod);
}

void ConsumeHeaderView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The right column takes width − half, so an odd width loses no pixel: 375 gives columns of
    // 187 and 188.
    const int half = width() / 2;
    m_currentDODLab->setGeometry(0, 95, half, 36);
    m_currentCaption->setGeometry(0, 135, half, 20);
    m_personalDODLab->setGeometry(half, 95, width() - half, 36);
    m_personalCaption->setGeometry(half, 135, width() - half, 20);
}

PersonalConsumeCell::PersonalConsumeCell(QWidget* parent)
    : TableViewCell(parent)
    , m_grxfLab(figure(this))
    , m_grxffhLab(figure(this))
{
    setSelectionStyle(SelectionStyle::None);
    m_captions << caption(this, QStringLiteral("个人消费")) << caption(this, QStringLiteral("个人消费返还"));
    hearWithCaptions({m_grxfLab, m_grxffhLab}, m_captions);
    resize(Window::kWidth, kHeight);
}

void PersonalConsumeCell::setData(const QVariantMap& infoDic)
{
    const bool empty = infoDic.isEmpty();
    m_grxfLab->setText(empty ? kZero : value(infoDic, "consumMoney"));
    m_grxffhLab->setText(empty ? kZero : value(infoDic, "consumptionPersonal"));
}

void PersonalConsumeCell::resizeEvent(QResizeEvent* event)
{
    TableViewCell::resizeEvent(event);
    placeLines(m_captions, {m_grxfLab, m_grxffhLab}, 16, width(), 32);
}

FansConsumeCell::FansConsumeCell(QWidget* parent)
    : TableViewCell(parent)
    , m_title(makeLabel(this, 16, QColor(51, 51, 51)))
    , m_fstLab(figure(this))
    , m_fstxfLab(figure(this))
    , m_fsxffhLab(figure(this))
    , m_note(makeLabel(this, 13, QColor(153, 153, 153)))
{
    setSelectionStyle(SelectionStyle::None);
    m_title->setText(QStringLiteral("我的粉丝"));
    m_captions << caption(this, QStringLiteral("粉丝人数")) << caption(this, QStringLiteral("粉丝消费"))
               << caption(this, QStringLiteral("粉丝消费返还"));
    hearWithCaptions({m_fstLab, m_fstxfLab, m_fsxffhLab}, m_captions);
    m_note->setWordWrap(true);
    m_note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_note->setText(QStringLiteral("通过您的推荐码注册的用户为您的粉丝，粉丝每次消费，您都可以获得相应的返还。"));
    resize(Window::kWidth, kHeight);
}

void FansConsumeCell::setData(const QVariantMap& infoDic)
{
    const bool empty = infoDic.isEmpty();
    // A summary without "childPersons" shows just "人", since only a wholly empty map gets "0人".
    m_fstLab->setText(empty ? QStringLiteral("0人") : QStringLiteral("%1人").arg(value(infoDic, "childPersons")));
    m_fstxfLab->setText(empty ? kZero : value(infoDic, "allChildMoney"));
    m_fsxffhLab->setText(empty ? kZero : value(infoDic, "allChildIntegral"));
}

void FansConsumeCell::resizeEvent(QResizeEvent* event)
{
    TableViewCell::resizeEvent(event);
    m_title->setGeometry(kMargin, 12, width() - 2 * kMargin, 24);
    // Three lines at y 56, 96 and 136, a step of 40; the note's box, 60 tall at y 190, ends at
    // 250, inside the 285-pixel row.
    placeLines(m_captions, {m_fstLab, m_fstxfLab, m_fsxffhLab}, 56, width(), 40);
    m_note->setGeometry(kMargin, 190, width() - 2 * kMargin, 60);
}
