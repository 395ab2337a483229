#pragma once
#include <QFont>
#include <QString>

// Row heights from records: how tall a text is once wrapped, without a
// label to measure. A word-wrapped label with no margins, laid out with
// these figures, shows all of its text.
namespace TextLayout {

// The application's label font at a pixel size.
QFont labelFont(int pixelSize);

// Height of `text` wrapped at `width` pixels: 0 for no text (or no width),
// at least one line otherwise.
int wrappedHeight(const QFont& font, const QString& text, int width);

// What a row shows of a text from the server: at most `limit` characters
// (a surrogate pair kept whole), and "…" where it was cut. Laying out text
// costs more than its length grows (a row of megabyte texts held the app
// for seconds), and no row shows more than a few lines.
constexpr qsizetype kRowTextLimit = 256;
// For a text shown whole over several lines (a notice, an appraisal): far
// more than anyone types there, far less than what stalls a layout.
constexpr qsizetype kParagraphLimit = 2000;
QString clipped(const QString& text, qsizetype limit = kRowTextLimit);

} // namespace TextLayout
