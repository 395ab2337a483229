#pragma once
#include <QString>

namespace shopserver {

// A line for the console as one line of plain text: control characters
// (a newline, ESC and the other C0 and C1 codes, DEL, the line and paragraph
// separators) and the backslash are written as escapes ("\n", "\x1b",
// "\u2028", "\\"), so that text a client sent can neither start a line of
// its own, which a reader would take for the server's, nor reach the
// terminal as a command.
QString consoleText(const QString& line);

} // namespace shopserver
