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
// Scrolled with the focus on it, its caret (not drawn) follows the first
// line shown, which is where a screen reader reads from.
class ServerHtmlView : public QTextBrowser {
    Q_OBJECT
public:
    // The longest HTML shown, in characters; the rest is left out. Laying
    // out text takes time that grows faster than its length (one word of
    // 1 MB held the app for minutes), and no page of ours comes near this.
    static constexpr qsizetype kLongestPage = 32 * 1024;

    explicit ServerHtmlView(QWidget* parent = nullptr);

    // Replaces what is shown (at most kLongestPage characters of it);
    // relative addresses resolve against nothing. A word too long for a
    // line breaks.
    void loadHTMLString(const QString& html);

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    void caretToFirstLineShown();
    bool m_placingCaret = false;
};
