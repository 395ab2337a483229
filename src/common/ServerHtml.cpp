#include "common/ServerHtml.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/TextLayout.h"

#include <QAccessible>

#include <QScrollBar>
#include <QScroller>
#include <QTextCursor>

namespace ServerHtml {

namespace {

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

} // namespace

QString unescape(const QString& escaped)
{
    QByteArray bytes;
    bytes.reserve(escaped.size());
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        const QChar c = escaped.at(i);
        if (c == QLatin1Char('+')) {
            bytes.append(' ');
            continue;
        }
        if (c == QLatin1Char('%') && i + 2 < escaped.size() && hexValue(escaped.at(i + 1)) >= 0
            && hexValue(escaped.at(i + 2)) >= 0) {
            bytes.append(char(hexValue(escaped.at(i + 1)) * 16 + hexValue(escaped.at(i + 2))));
            i += 2;
            continue;
        }
        // Anything else (text the server left as it was) keeps its own bytes.
        if (c.isHighSurrogate() && i + 1 < escaped.size() && escaped.at(i + 1).isLowSurrogate()) {
            bytes.append(escaped.mid(i, 2).toUtf8());
            ++i;
        } else {
            bytes.append(QString(c).toUtf8());
        }
    }
    return QString::fromUtf8(bytes);
}

} // namespace ServerHtml

ServerHtmlView::ServerHtmlView(QWidget* parent) : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    setReadOnly(true);
    // Read like the app's lists: a drag scrolls the page instead of
    // selecting its text, and no desktop scroll bar takes its edge.
    setTextInteractionFlags(Qt::NoTextInteraction);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QScroller::grabGesture(viewport(), QScroller::LeftMouseButtonGesture);
    document()->setDocumentMargin(12);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QFont f = font();
    f.setPixelSize(15);
    setFont(f);
    // Scrolled while it has the focus (Page Down, End), the page puts its
    // caret on the first line shown: a screen reader says that line, and
    // reads the page from where it is scrolled, not from where it was.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (hasFocus())
            caretToFirstLineShown();
    });
}

void ServerHtmlView::caretToFirstLineShown()
{
    if (m_placingCaret)
        return;
    m_placingCaret = true;
    QTextCursor cursor = cursorForPosition(QPoint(0, 0));
    cursor.movePosition(QTextCursor::StartOfLine);
    // The line at the top edge may be cut: the first whole one.
    if (cursorRect(cursor).top() < 0)
        cursor.movePosition(QTextCursor::Down);
    cursor.movePosition(QTextCursor::StartOfLine);
    if (cursor.position() != textCursor().position()) {
        const int scrolled = verticalScrollBar()->value();
        setTextCursor(cursor);
        // Placing it must not move the page.
        verticalScrollBar()->setValue(scrolled);
    }
    m_placingCaret = false;
}

void ServerHtmlView::loadHTMLString(const QString& html)
{
    // Filling the page moves its caret: a reader told so before the page
    // takes the focus takes it as focused already, and says nothing of it
    // when it does.
    Accessibility::UnheardEvents unheard([this](const QAccessibleEvent& event) {
        return event.object() == this && !hasFocus()
            && (event.type() == QAccessible::TextCaretMoved || event.type() == QAccessible::TextSelectionChanged);
    });
    // A tag cut short is dropped by the parser.
    setHtml(TextLayout::clipped(html, kLongestPage));
}

QVariant ServerHtmlView::loadResource(int, const QUrl&)
{
    return {};
}
