/*
 * Puts a list of Chinese sans families ahead of the application font's own families and installs
 * the result as the application font.
 */
#include "platform/ui/SystemFont.h"

#include <QApplication>
#include <QFont>
#include <QStringList>

void useSystemFont()
{
    QFont font = QApplication::font();
    // The first that is installed draws; the desktop's default stays last.
    QStringList families{QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Source Han Sans SC"),
                         QStringLiteral("Source Han Sans CN"), QStringLiteral("WenQuanYi Micro Hei"),
                         QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Droid Sans Fallback")};
    // Falls back to family() when families() is empty, so the desktop's face is still kept at the
    // end.
    families << (font.families().isEmpty() ? QStringList{font.family()} : font.families());
    font.setFamilies(families);
    QApplication::setFont(font);
}
