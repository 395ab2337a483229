#pragma once
#include <QString>
#include <QTextBrowser>

// Texts the server sends as percent-escaped HTML (the about text, help
// articles), and the view that shows them.
namespace ServerHtml {

// The server escapes as HTML forms do: a space is "+" and a plus sign
// "%2B". Each valid %XX is one byte and the bytes are read as UTF-8 (the
// bytes of a broken sequence show U+FFFD); a "%" without two hex digits after it
// stays as it is.
QString unescape(const QString& escaped);

} // namespace ServerHtml

// HTML from the server, shown without running any script in it and
// without fetching or reading anything it refers to. Links do nothing.
class ServerHtmlView : public QTextBrowser {
    Q_OBJECT
public:
    explicit ServerHtmlView(QWidget* parent = nullptr);

    // Replaces what is shown; relative addresses resolve against nothing.
    void loadHTMLString(const QString& html);

protected:
    QVariant loadResource(int type, const QUrl& name) override;
};
