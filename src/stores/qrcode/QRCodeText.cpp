/*
 * Recognises and reads the text of the application's QR codes. isApplicationCode checks that the
 * text is a URL under the API base, and parse takes the user type, store id and recommendation
 * code from its query. The two do not depend on each other; the scanner calls parse only on texts
 * that isApplicationCode accepted.
 */
#include "stores/qrcode/QRCodeText.h"

#include <QRegularExpression>
#include <QUrl>

namespace {

int portOf(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.port(scheme == QLatin1String("https") ? 443 : 80);
}

} // namespace

bool QRCodeText::isApplicationCode(const QString& text, const QString& apiBase)
{
    const QUrl code(text.trimmed(), QUrl::StrictMode);
    const QUrl base(apiBase, QUrl::StrictMode);
    if (!code.isValid() || !base.isValid() || code.scheme().isEmpty() || code.host().isEmpty())
        return false;
    if (code.scheme().compare(base.scheme(), Qt::CaseInsensitive) != 0
        || code.host().compare(base.host(), Qt::CaseInsensitive) != 0 || portOf(code) != portOf(base))
        return false;
    // The base path is made to end in a slash so that a base /api matches /api/x but not /apix.
    QString basePath = base.path();
    if (!basePath.endsWith(u'/'))
        basePath += u'/';
    QString codePath = code.path();
    // A code with no path counts as the root, so a base with an empty or "/" path accepts it.
    if (codePath.isEmpty())
        codePath = QStringLiteral("/");
    // The second test lets the code be the base itself without the slash: base /api/ and code /api
    // pass.
    return codePath.startsWith(basePath) || codePath + u'/' == basePath;
}

QRCodeText QRCodeText::parse(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[?&=]"));
    const QStringList pieces = text.split(separators); // empty pieces kept
    QRCodeText parsed;
    // Every piece is compared with the keys, values included, as the codes
    // have always been read; the last piece has no value after it.
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i) {
        const QString& piece = pieces.at(i);
        // For "a?user_id=x%20y" the pieces are a, user_id and x%20y, so recommendCode becomes "x
        // y".
        const QString value = QUrl::fromPercentEncoding(pieces.at(i + 1).toUtf8());
        if (piece == QLatin1String("user_type"))
            parsed.userType = value;
        else if (piece == QLatin1String("user_id") || piece == QLatin1String("invite_code"))
            parsed.recommendCode = value;
        else if (piece == QLatin1String("store_id"))
            parsed.storeId = value;
    }
    return parsed;
}
