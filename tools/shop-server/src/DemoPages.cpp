// The web pages that the home page's banners, headlines and recommendations
// open: a short article with pictures and a button that opens one of our
// stores in the app through the page's goToApp().
#include "DemoRoutes.h"
#include "DemoShop.h"
#include "DemoStores.h"

#include <QJsonArray>

namespace shopserver {

namespace ds = demostores;

namespace {

const char* const kStyle =
    "body { font-family: 'Noto Sans CJK SC', sans-serif; margin: 0; padding: 12px 15px 24px; color: #333; "
    "line-height: 1.7; font-size: 15px; }"
    "h2 { color: #f64140; font-size: 20px; line-height: 1.4; margin: 4px 0 10px; }"
    "img { display: block; width: 100%; border-radius: 6px; margin: 10px 0; }"
    "p { margin: 8px 0; }"
    ".go { display: block; width: 100%; margin-top: 18px; padding: 12px 0; border: none; border-radius: 5px; "
    "background: #f64140; color: #fff; font-size: 16px; }";

// Wraps a body fragment in a whole HTML document. Only the title is escaped here; the body goes in
// as given, so callers escape their own text first. The multi-argument arg() fills all three
// places in one pass, so a "%2" typed in a title stays as text.
QString page(const QString& title, const QString& body)
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                          "<title>%1</title><style>%2</style></head><body>%3</body></html>")
        .arg(title.toHtmlEscaped(), QString::fromLatin1(kStyle), body);
}

QByteArray articlePage(const DemoShop& shop, const QJsonObject& article)
{
    const QString title = article.value("title").toString();
    // The title is passed raw to page() below, which escapes it for the head itself.
    QString body = QStringLiteral("<h2>%1</h2>").arg(title.toHtmlEscaped());
    const QJsonArray pictures = article.value("pictures").toArray();
    const QJsonArray paragraphs = article.value("paragraphs").toArray();
    // The first picture leads; the others follow the first paragraph.
    for (qsizetype i = 0; i < paragraphs.size() || i < pictures.size(); ++i) {
        if (i < pictures.size())
            body += QStringLiteral("<img src=\"%1\" alt=\"\">")
                        .arg(ds::pictureUrl(shop, pictures.at(i).toString()).toHtmlEscaped());
        if (i < paragraphs.size())
            body += QStringLiteral("<p>%1</p>").arg(paragraphs.at(i).toString().toHtmlEscaped());
    }
    // The button appears only when the article's store_id names a store that findStore() returns;
    // otherwise the page ends after its text.
    if (const auto store = ds::findStore(shop, DemoShop::text(article.value("store_id")))) {
        const QString storeId = DemoShop::text(store->value("store_id"));
        // The id is HTML-escaped and placed in the goToApp() call.
        body += QStringLiteral("<button class=\"go\" type=\"button\" onclick=\"goToApp('%1')\">进店看看：%2</button>")
                    .arg(storeId.toHtmlEscaped(), store->value("store_name").toString().toHtmlEscaped());
    }
    return page(title, body).toUtf8();
}

} // namespace

void registerPageRoutes(DemoShop& shop)
{
    // "id": the article; an unknown one is a 404 page.
    shop.route("/pages/article.html", [&shop](const Request& request) {
        // A missing or unknown "id" finds no row and gets the 404 page.
        const auto article = shop.findRow("articles", "article_id", request.param("id"));
        if (!article)
            return Reply::raw(page(QStringLiteral("页面不存在"), QStringLiteral("<h2>页面不存在</h2>")).toUtf8(),
                              "text/html; charset=utf-8", 404);
        return Reply::raw(articlePage(shop, *article));
    });
}

} // namespace shopserver
