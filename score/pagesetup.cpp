/*
 * Converts page-setup distances between their stored form, hundredths of a millimetre, and what
 * the dialog shows, hundredths of an inch (units 0) or of a centimetre (any other units value). It
 * also formats a shown value as text and parses typed text back. DistanceShown and DistanceToMm
 * are the two directions of the conversion. An edited value makes a round trip through them, and
 * the rounding can move the stored value slightly.
 */
#include "score/pagesetup.h"

#include <cstdio>

namespace kv {

int32_t DistanceShown(int32_t hundredthsMm, int units)
{
    // Inches round to the nearest hundredth; centimetres truncate.
    return int32_t(units == 0 ? (int64_t(hundredthsMm) * 100 + 1270) / 2540 : hundredthsMm / 10);
}

std::string FormatDistance(int32_t hundredthsMm, int units)
{
    const int64_t shown = DistanceShown(hundredthsMm, units);
    char text[32];
    // Example: a shown value of 150 is written as "1.50".
    std::snprintf(text, sizeof text, "%ld.%02ld", long(shown / 100), long(shown % 100));
    return text;
}

std::optional<int32_t> ParseDistance(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    // The twelve-character cap keeps whole * 100 far inside int64_t, so the overflow check happens
    // only once, at the end.
    if (text.empty() || text.size() > 12)
        return std::nullopt;
    int64_t whole = 0, fraction = 0;
    int digits = 0;
    bool point = false, any = false, roundUp = false;
    for (char c : text) {
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9')
            return std::nullopt;
        any = true;
        if (!point) {
            whole = whole * 10 + (c - '0');
        } else if (digits < 2) {
            fraction = fraction * 10 + (c - '0');
            ++digits;
        } else if (digits == 2) {
            // Only the third fraction digit decides rounding; later digits are ignored. For
            // example, "2.345" gives 34 plus 1, which is 235.
            roundUp = c >= '5';
            ++digits;
        }
    }
    // A point with no digits, such as ".", is rejected.
    if (!any)
        return std::nullopt;
    // Pads short fractions, so "1.5" gives 50 and 150 in all.
    while (digits < 2) {
        fraction *= 10;
        ++digits;
    }
    const int64_t value = whole * 100 + fraction + (roundUp ? 1 : 0);
    return value > 0x7FFFFFFF ? std::nullopt : std::optional<int32_t>(int32_t(value));
}

int32_t DistanceToMm(int32_t hundredths, int units)
{
    // Example: 100 hundredths of an inch gives (254000 + 50) / 100 = 2540.
    return units == 0 ? int32_t((int64_t(hundredths) * 2540 + 50) / 100) : hundredths * 10;
}

}  // namespace kv
