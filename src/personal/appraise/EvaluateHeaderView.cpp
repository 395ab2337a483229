/*
 * Builds the white store header above the appraisal form from the order record: the logo (when one
 * is named), the store's name, its mark as stars and its address. The constructor fills each view
 * once and sizes the header to the window's width; resizeEvent then keeps the logo as an 80-point
 * square on the left and stretches the text to the right edge.
 */
#include "personal/appraise/EvaluateHeaderView.h"

#include "common/lists/RXStarRatingView.h"
#include "personal/pay/PayOrderRecord.h"
#include "platform/Config.h"
#include "platform/image/ImageView.h"
#include "platform/image/RemoteImageLoader.h"
#include "platform/ui/Images.h"
#include "platform/ui/Labels.h"
#include "platform/ui/Window.h"

#include <QLabel>
#include <QUrl>

EvaluateHeaderView::EvaluateHeaderView(const QVariantMap& orderInfo, QWidget* parent)
    : QWidget(parent)
    , m_foodIcon(new ImageView(Images::named(QStringLiteral("defaultStore")), this))
    , m_shopNameLabel(makeLabel(this, 16, QColor(51, 51, 51)))
    , m_scroeStarView(new RXStarRatingView(this))
    , m_addressLabel(makeLabel(this, 13, QColor(153, 153, 153)))
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    m_foodIcon->setContentMode(ImageView::ContentMode::AspectFill);
    m_foodIcon->setAccessibleName(QStringLiteral("商家图片"));

    const QString logo = PayOrderRecord::text(orderInfo, QStringLiteral("store_logo"));
    if (!logo.isEmpty()) {
        const QString address = logo.contains(QLatin1String("http://")) || logo.contains(QLatin1String("https://"))
                                    ? logo
                                    : Config::instance().apiBase() + logo;
        RemoteImageLoader::instance().setImageWithURL(m_foodIcon, QUrl(address),
                                                      Images::named(QStringLiteral("defaultStore")));
    }
    m_shopNameLabel->setText(PayOrderRecord::storeNameForHeader(orderInfo));
    const double mark = PayOrderRecord::text(orderInfo, QStringLiteral("mark_all")).toDouble();
    // The stars take a fraction of five, so a mark of 4 sets 0.8; a missing or non-numeric mark
    // reads as 0.
    m_scroeStarView->setScore(float(mark / 5.0), true, false);
    m_scroeStarView->setAccessibleName(QStringLiteral("商家评分"));
    m_scroeStarView->setAccessibleDescription(QString::number(mark));
    m_addressLabel->setText(PayOrderRecord::text(orderInfo, QStringLiteral("address")));
    resize(Window::kWidth, kHeight);
}

void EvaluateHeaderView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    m_foodIcon->setGeometry(15, 15, 80, 80);
    // Text starts at x 110 and stops 15 short of the right edge; qMax keeps the width at 0 when
    // the header is narrower than 125.
    m_shopNameLabel->setGeometry(110, 20, qMax(0, w - 125), 22);
    m_scroeStarView->setGeometry(110, 50, 75, 14);
    m_addressLabel->setGeometry(110, 72, qMax(0, w - 125), 18);
}
