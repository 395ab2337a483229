#include "ConsoleText.h"

namespace shopserver {

namespace {

// Marks and embeddings that reorder what follows on a terminal line: a
// client's text could make the server's own words read otherwise.
bool isDirectionControl(char16_t u)
{
    return u == 0x200e || u == 0x200f || u == 0x061c || (u >= 0x202a && u <= 0x202e)
           || (u >= 0x2066 && u <= 0x2069);
}

} // namespace

QString consoleText(const QString& line)
{
    QString text;
    text.reserve(line.size());
    for (const QChar c : line) {
        const char16_t u = c.unicode();
        if (u == u'\\')
            text += QStringLiteral("\\\\");
        else if (u == u'\n')
            text += QStringLiteral("\\n");
        else if (u == u'\r')
            text += QStringLiteral("\\r");
        else if (u == u'\t')
            text += QStringLiteral("\\t");
        else if (u < 0x20 || (u >= 0x7f && u < 0xa0))
            text += QStringLiteral("\\x%1").arg(uint(u), 2, 16, QLatin1Char('0'));
        else if (u == 0x2028 || u == 0x2029 || isDirectionControl(u))
            text += QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0'));
        else
            text += c;
    }
    return text;
}

} // namespace shopserver
