#pragma once
#include <QString>

// What the appraisal form checks and sends: the mark from the stars and the
// emoji test of the text.
namespace AppraisalText {

// The whole stars (1 to 5) that a star score from 0 to 1 stands for, half
// up on the hundredths the star view reports; 0 for no score. Any score
// above 0 is at least one star, so what is sent is what the stars show.
int markFor(float score);

// True when some character sequence of the text is an emoji: it holds a
// code point drawn as an emoji by default (Emoji_Presentation, as the ICU
// in use knows it), or asks for emoji with the variation selector U+FE0F,
// or is a keycap (U+20E3). Text symbols such as "©" or "℃" and every CJK
// character pass.
bool stringContainsEmoji(const QString& text);

} // namespace AppraisalText
