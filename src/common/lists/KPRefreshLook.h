#pragma once
#include <QPointF>
#include <QString>

class KPActivityIndicatorView;
class QLabel;
class QWidget;

// The look both refresh controls of the lists share: a grey state text
// that gives way to a turning spinner while refreshing.
namespace KPRefreshLook {
QLabel* makeTitleLabel(QWidget* parent);
KPActivityIndicatorView* makeSpinner(QWidget* parent);
// The text shows; the spinner hides (only going idle stops it).
void showText(QLabel* title, KPActivityIndicatorView* spinner, const QString& text);
// The spinner shows and turns; the text hides.
void showSpinner(QLabel* title, KPActivityIndicatorView* spinner);
void centreSpinner(KPActivityIndicatorView* spinner, const QPointF& centre);
}
