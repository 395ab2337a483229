#pragma once
#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>

class QWidget;

// Small stateless utilities the screens share; the transient tip is the
// app's one way of showing a short message.
class Helper {
public:
    // A tip over the key window for one second.
    static void showTip(const QString& text);
    // A tip over the view; nothing when the text is empty or the view null.
    // Tips do not queue: several may show at once, each for its own second.
    static void showTip(const QString& text, QWidget* view);
    // The texts of the tips now showing on the window (the key window when
    // null), oldest first.
    static QStringList visibleTips(QWidget* window = nullptr);

    // The tip for a picked file that does not decode as a picture.
    static inline const QString kUnreadablePicture = QStringLiteral("无法读取该图片");

    // A 1 x 1 image filled with the colour.
    static QImage imageWithColor(const QColor& color);
    // Seconds since 1970 as "yyyy-MM-dd HH:mm" in local time.
    static QString getDateStringByTimestamp(const QString& timestamp);
    // Parses "yyyy/MM/dd HH:mm:ss" (local time); invalid when it does not match.
    static QDateTime getDateFromString(const QString& text);
    // 1 for ".amr" audio, 0 for ".png", ".jpg", ".gif", ".jpeg" images, else 2.
    static int getFileType(const QString& fileName);
    // n random decimal digits; empty for n <= 0.
    static QString randomArrayWithLength(int length);
};
