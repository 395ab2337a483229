/*
 * Shared helpers for the pull-down header and the load-more footer. They make the grey, bold,
 * 14-pixel centred title and a hidden spinner, swap between the two, and centre the spinner on a
 * point.
 */
#include "common/lists/KPRefreshLook.h"

#include "common/lists/KPActivityIndicatorView.h"
#include "platform/ui/Images.h"

#include <QLabel>

namespace KPRefreshLook {

QLabel* makeTitleLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, QColor(156, 156, 156));
    label->setPalette(pal);
    QFont font = label->font();
    font.setPixelSize(14);
    font.setBold(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

KPActivityIndicatorView* makeSpinner(QWidget* parent)
{
    auto* spinner = new KPActivityIndicatorView(Images::named(QStringLiteral("jvhua_hui")), parent);
    // The spinner starts hidden, so only the title shows until refreshing begins.
    spinner->hide();
    return spinner;
}

void showText(QLabel* title, KPActivityIndicatorView* spinner, const QString& text)
{
    spinner->hide();
    title->setText(text);
    title->show();
}

void showSpinner(QLabel* title, KPActivityIndicatorView* spinner)
{
    title->hide();
    spinner->show();
    spinner->startAnimation();
}

void centreSpinner(KPActivityIndicatorView* spinner, const QPointF& centre)
{
    const QSize size = spinner->size();
    // Half the size is taken off each axis and the result rounded: a 20×20 spinner centred at
    // (187.5, 66) lands at (178, 56).
    spinner->move(qRound(centre.x() - size.width() / 2.0), qRound(centre.y() - size.height() / 2.0));
}

} // namespace KPRefreshLook
