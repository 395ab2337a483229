#pragma once
#include <QString>

namespace shopserver {

// A line for the console as one line of plain text: control characters
// (a newline, ESC and the other C0 and C1 codes, DEL, the line and paragraph
// separators), the bidirectional marks, embeddings and isolates (U+200E,
// U+200F, U+061C, U+202A to U+202E, U+2066 to U+2069) and the backslash are
// written as escapes ("\n", "\x1b", "\u2028", "\u202e", "\\"), so that text
// a client sent can neither start a line of its own, which a reader would
// take for the server's, nor reorder the line, nor reach the terminal as a
// command.
QString consoleText(const QString& line);

} // namespace shopserver
