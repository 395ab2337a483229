/*
 * Gives Qt's accessibility text interface a single source, spokenText(), which subclasses supply;
 * every other query answers with no caret, no selection, no geometry and one attribute run.
 */
#pragma once
#include <QAccessibleTextInterface>
#include <QRect>
#include <QString>

// The text interface of something read, not edited (a figure, a wheel's
// row): readers get spokenText() whole, with no caret and no selection.
class ReadOnlyText : public QAccessibleTextInterface {
public:
    virtual QString spokenText() const = 0;

    QString text(int startOffset, int endOffset) const override
    {
        // Offsets past the end are clipped by QString::mid; a negative length makes mid return
        // everything from the start offset.
        return spokenText().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(spokenText().size()); }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    int selectionCount() const override { return 0; }
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    QRect characterRect(int) const override { return QRect(); }
    // -1 tells readers no character lies at that point.
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        // One run covering the whole text, carrying no attributes.
        return QString();
    }
};
