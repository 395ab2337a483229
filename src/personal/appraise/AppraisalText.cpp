#include "personal/appraise/AppraisalText.h"

#include <QList>
#include <QStringView>
#include <algorithm>
#include <cmath>
#include <unicode/uchar.h>

namespace {

constexpr char32_t kEmojiVariation = 0xFE0F;
constexpr char32_t kKeycap = 0x20E3;

} // namespace

namespace AppraisalText {

int markFor(float score)
{
    if (!std::isfinite(score))
        return 0;
    // On whole hundredths: float products such as 0.7f * 5 fall just short of the half.
    const int hundredths = std::clamp(int(std::lround(double(score) * 100)), 0, 100);
    if (hundredths == 0)
        return 0;
    return std::clamp((hundredths * 5 + 50) / 100, 1, 5);
}

bool stringContainsEmoji(const QString& text)
{
    // A character sequence is an emoji when any of its code points makes it
    // one, so walking the code points of the whole text is enough.
    for (const char32_t c : QStringView(text).toUcs4()) {
        if (c == kEmojiVariation || c == kKeycap || u_hasBinaryProperty(UChar32(c), UCHAR_EMOJI_PRESENTATION))
            return true;
    }
    return false;
}

} // namespace AppraisalText
