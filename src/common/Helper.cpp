/*
 * Holds the static helpers declared in Helper.h. A tip is a text-only ProgressHUD that removes
 * itself one second after it shows, and visibleTips reads back the texts of those HUDs. The date
 * helpers convert between epoch seconds, fixed text formats and local time.
 */
#include "common/Helper.h"

#include "platform/KeyWindow.h"
#include "platform/overlay/ProgressHUD.h"

#include <QRandomGenerator>

void Helper::showTip(const QString& text)
{
    showTip(text, keyWindow());
}

void Helper::showTip(const QString& text, QWidget* view)
{
    if (text.isEmpty() || !view)
        return;
    auto* hud = new ProgressHUD(view);
    hud->setMode(ProgressHUD::Mode::Text);
    hud->setLabelText(text);
    hud->setLabelFontSize(12);
    hud->setDimBackground(false);
    hud->setUserInteractionEnabled(true);
    // With hide(true, 1.0) this makes each tip clean itself up, so no caller keeps or frees it.
    hud->setRemoveFromSuperViewOnHide(true);
    hud->show(true);
    hud->hide(true, 1.0);
}

QStringList Helper::visibleTips(QWidget* window)
{
    QStringList texts;
    // Only text-mode HUDs count, so a spinner HUD on the same window is not reported as a tip.
    for (ProgressHUD* hud : ProgressHUD::visibleHUDs(window ? window : keyWindow())) {
        if (hud->mode() == ProgressHUD::Mode::Text)
            texts << hud->labelText();
    }
    return texts;
}

QImage Helper::imageWithColor(const QColor& color)
{
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

QString Helper::getDateStringByTimestamp(const QString& timestamp)
{
    // A displayed date wants the calendar year, not the week-based one.
    const qint64 ms = qint64(timestamp.trimmed().toDouble() * 1000.0);
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QDateTime Helper::getDateFromString(const QString& text)
{
    return QDateTime::fromString(text, QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

int Helper::getFileType(const QString& fileName)
{
    // A substring test, not a suffix test, and ".amr" is checked first, so "a.amr.png" gives 1.
    if (fileName.contains(QLatin1String(".amr")))
        return 1;
    for (const char* image : {".png", ".jpg", ".gif", ".jpeg"}) {
        if (fileName.contains(QLatin1String(image)))
            return 0;
    }
    return 2;
}

QString Helper::randomArrayWithLength(int length)
{
    QString digits;
    for (int i = 0; i < length; ++i)
        digits += QChar(u'0' + QRandomGenerator::global()->bounded(10));
    return digits;
}
