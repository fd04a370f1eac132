/*
 * Implements the number fields of the Track-menu dialogs and the text forms they read and show.
 * NumberField clamps every value it is given into its range. The text parsers return a 64-bit
 * number or nullopt and leave the clamping to the field. Tempos and lengths are read by a small
 * reader, Typed, which saturates long digit runs; times and notes go to the song's own time and
 * note text routines.
 */
#include "trackops/formfield.h"

#include <algorithm>
#include <cstdio>

#include "song/measuretime.h"
#include "song/timeedit.h"
#include "song/timetext.h"

namespace kv {
namespace {

// Larger than any field's range, small enough that nothing built from it
// overflows 64 bits.
constexpr int64_t kSaturated = int64_t(1) << 40;

// A small reader over typed text.
class Typed {
public:
    explicit Typed(std::string_view text) : m_text(text) {}
    void SkipBlanks()
    {
        while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t'))
            ++m_pos;
    }
    bool Accept(char c)
    {
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    // Digits as a number, saturating; nullopt when none.
    std::optional<int64_t> Digits()
    {
        const size_t first = m_pos;
        int64_t n = 0;
        while (m_pos < m_text.size() && m_text[m_pos] >= '0' && m_text[m_pos] <= '9') {
            // Capping at kSaturated on each step keeps n x 10 + 9 far inside 64 bits.
            n = std::min(n * 10 + (m_text[m_pos] - '0'), kSaturated);
            ++m_pos;
        }
        if (m_pos == first)
            return std::nullopt;
        return n;
    }
    bool AtEnd()
    {
        SkipBlanks();
        return m_pos == m_text.size();
    }

private:
    std::string_view m_text;
    size_t m_pos = 0;
};

int32_t LastBeat(const TimeParams& p)
{
    // With no time signature, the beat is the timebase, at least 1.
    if (!p.timeSigs || p.timeSigs->entries.empty())
        return std::max(p.timebase, 1);
    const TimeSigMap& map = *p.timeSigs;
    // The cursor is clamped into the entries, so a stale cursor uses the first or last signature.
    const int32_t i = std::clamp<int32_t>(map.cursor, 0, int32_t(map.entries.size()) - 1);
    return BeatTicks(map.entries[size_t(i)], p.timebase);
}

}  // namespace

void NumberField::Set(int64_t v)
{
    // min <= max holds after SetRange; before any SetRange both are 0, and every value lands on 0.
    value = int32_t(std::clamp<int64_t>(v, min, max));
}

void NumberField::SetRange(int32_t lo, int32_t hi)
{
    min = lo;
    // A hi below lo collapses the range to lo.
    max = std::max(lo, hi);
    Set(value);
}

int32_t NoteValueTicks(int32_t timebase, int entry)
{
    // Example: timebase 480 and entry 2 give 1920 >> 2 = 480 ticks; entries outside 0..6 give 0.
    return entry >= 0 && entry < kNoteValueCount ? (4 * timebase) >> entry : 0;
}

int NoteValueEntry(int32_t timebase, int32_t ticks)
{
    for (int k = 0; k < kNoteValueCount; ++k)
        if (NoteValueTicks(timebase, k) == ticks)
            return k;
    return -1;
}

std::string FormatTempoText(int32_t hundredths)
{
    // Widened first so that negating the lowest int32 does not overflow; -150 prints "-1.50".
    const int64_t magnitude = hundredths < 0 ? -int64_t(hundredths) : hundredths;
    char text[40];
    std::snprintf(text, sizeof text, "%s%ld.%02ld", hundredths < 0 ? "-" : "", long(magnitude / 100),
                  long(magnitude % 100));
    return text;
}

std::optional<int64_t> ParseTempoText(std::string_view text)
{
    Typed in(text);
    in.SkipBlanks();
    const bool negative = in.Accept('-');
    const std::optional<int64_t> whole = in.Digits();
    if (!whole)
        return std::nullopt;
    int64_t value = *whole * 100;
    if (in.Accept('.')) {
        const std::optional<int64_t> hundredths = in.Digits();
        if (!hundredths)
            return std::nullopt;
        // The fraction digits are added as a whole number: "1.123" gives 100 + 123 = 223.
        value += *hundredths;
    }
    if (!in.AtEnd())
        return std::nullopt;
    return negative ? -value : value;
}

std::string FormatLengthText(const TimeParams& p, int32_t ticks)
{
    return FormatTime(p, ticks, false);
}

std::optional<int64_t> ParseLengthText(const TimeParams& p, std::string_view text)
{
    Typed in(text);
    in.SkipBlanks();
    const bool negative = in.Accept('-');
    int64_t ticks = 0;
    if (in.Accept('/')) {
        const std::optional<int64_t> n = in.Digits();
        if (!n)
            return std::nullopt;
        // Example: timebase 480 and "/8" give 1920 / 8 = 240 ticks.
        ticks = *n == 0 ? 0 : int64_t(p.timebase) * 4 / *n;
    } else {
        const std::optional<int64_t> beats = in.Digits();
        if (!beats)
            return std::nullopt;
        ticks = *beats * LastBeat(p);
        if (in.Accept(':')) {
            const std::optional<int64_t> t = in.Digits();
            if (!t)
                return std::nullopt;
            // With a 480-tick beat, "2:30" gives 2 x 480 + 30 = 990.
            ticks += *t;
        }
    }
    if (!in.AtEnd())
        return std::nullopt;
    return negative ? -ticks : ticks;
}

int32_t LastFieldTick(const TimeParams& p)
{
    return int32_t(std::clamp<int64_t>(MeasureLimit(p) - 1, 0, 0x7FFFFFFF));
}

void OpenTimeField(const TimeParams& p, NumberField& f, int64_t start)
{
    f.SetRange(0, LastFieldTick(p));
    // The range is set first so that start lands within 0..LastFieldTick.
    f.Set(start);
}

std::string TimeFieldText(const TimeParams& p, const NumberField& f)
{
    return FormatTime(p, f.value, true);
}

bool ReadTimeField(const TimeParams& p, NumberField& f, std::string_view text)
{
    if (text.find_first_not_of(" \t") == std::string_view::npos)
        return false;
    // Any text that is not blank is taken, and whatever ParseTime returns is clamped into the
    // range.
    f.Set(ParseTime(p, text, true));
    return true;
}

size_t StepTimeFieldAt(const TimeParams& p, NumberField& f, std::string_view text, size_t caret, int32_t step)
{
    const TimeFieldStep s = StepTimeField(p, text, caret, step, true);
    f.Set(s.tick);
    return s.caret;
}

std::string NoteText(const TimeParams& p, int32_t key)
{
    return NoteName(p, key, 0);
}

std::optional<int64_t> ParseNoteText(const TimeParams& p, std::string_view text)
{
    const int fallback = -1;
    // ParseNote hands back the fallback when it reads no note, and that becomes nullopt.
    const int key = ParseNote(text, fallback, p.middleC);
    return key == fallback ? std::nullopt : std::optional<int64_t>(key);
}

}  // namespace kv
