/*
 * Holds the Track Select dialog without a window. It has five ranges (time, channel, value, second
 * value, length), each a low and a high NumberField, a list of the song's distinct time signatures
 * and a portion pair. ChooseKind relabels and reopens the ranges for an event kind, and
 * ChooseSignature reopens the portion for a signature. Params turns the shown numbers into
 * SelectParams, and Apply runs SelectEvents over the set's tracks and counts the selection.
 */
#include "trackops/selectform.h"

#include <algorithm>

#include "controls/spinlogic.h"
#include "song/song.h"
#include "song/timeedit.h"
#include "strings/formattext.h"

namespace kv {
namespace {

// Entry i names the kind SelectKindAt(i) gives, so the order follows that list.
constexpr const char* kKindTexts[kSelectKindCount] = {
    "Tempo Change",     "Time Signature", "Key Signature",    "Text Events",       "MCI Events",
    "Wave Events",      "Note Events",    "Key Pressure",     "Controller Change", "Program Change",
    "Channel Pressure", "Pitch Bend",     "System Exclusive",
};

// One kind's value ranges: label and bounds of each; an empty label leaves
// the range disabled.
struct RangeSpec {
    const char* label;
    int32_t lo;
    int32_t hi;
};

struct KindSpec {
    RangeSpec value;
    RangeSpec second;
    bool length;  // "Note &Length:"
};

// Bounds are given as the dialog shows them; program change uses patchBase..patchBase + 127, which
// Params turns back into 0..127.
KindSpec SpecOf(EventKind kind, int patchBase)
{
    switch (kind) {
        case EventKind::Tempo:
            return {{"Tempo &Range:", 8, 350}, {"", 0, 0}, false};
        case EventKind::NoteOn:
            return {{"Note &Range:", 0, 127}, {"&Velocity Range:", 1, 127}, true};
        case EventKind::KeyPres:
            return {{"Key &Range:", 0, 127}, {"&Pressure Range:", 0, 127}, false};
        case EventKind::CtrlChg:
            return {{"Controller &Range:", 0, 127}, {"&Data Range:", 0, 127}, false};
        case EventKind::PgmChg:
            return {{"Patch &Range:", patchBase, patchBase + 127}, {"", 0, 0}, false};
        case EventKind::CnlPres:
            return {{"Pressure &Range:", 0, 127}, {"", 0, 0}, false};
        case EventKind::PtchBnd:
            return {{"Bend &Range:", -8192, 8191}, {"", 0, 0}, false};
        default:
            return {{"", 0, 0}, {"", 0, 0}, false};
    }
}

// Both ends take the same bounds, the low end starting at lo and the high end at hi, so a freshly
// opened range lets every value through.
void Open(NumberField (&range)[2], int32_t lo, int32_t hi, bool enabled)
{
    for (NumberField& f : range) {
        f.SetRange(lo, hi);
        f.enabled = enabled;
    }
    range[0].Set(lo);
    range[1].Set(hi);
}

std::string Format(std::string_view format, std::initializer_list<MsgArg> args)
{
    return FormatText(format, std::span<const MsgArg>(args.begin(), args.size())).text;
}

}  // namespace

SelectForm::SelectForm(Song& song, const TrackSet& set, const TimeParams& p, int patchBase)
    : m_song(song), m_set(set), m_p(p), m_patchBase(patchBase)
{
    OpenTimeField(m_p, m_range[kTime][kLow], song.from);
    OpenTimeField(m_p, m_range[kTime][kHigh], song.to);
    // Entry 0 is the any-signature entry, so signature entry n is m_sigs[n - 1].
    m_sigTexts.push_back("<Any Time Signature>");
    for (const TimeSigEntry& e : song.timeSigMap.entries) {
        // Each numerator and denominator pair is listed once, in the order the map first uses it.
        const bool known = std::any_of(m_sigs.begin(), m_sigs.end(), [&](const Signature& s) {
            return s.numerator == e.numerator && s.denomPower == e.denomPower;
        });
        if (known)
            continue;
        m_sigs.push_back({e.numerator, e.denomPower});
        // The denominator is shown as 2 to the power denomPower, with the shift kept at 30 or less
        // so it fits an int: numerator 6 with power 3 reads "6/8".
        m_sigTexts.push_back(Format("%d/%d", {int(e.numerator), 1 << std::min<int>(e.denomPower, 30)}));
    }
    ChooseKind(m_kindEntry);
    ChooseSignature(0);
}

std::string_view SelectForm::KindText(int entry)
{
    return entry >= 0 && entry < kSelectKindCount ? kKindTexts[entry] : "";
}

void SelectForm::ChooseKind(int entry)
{
    if (entry < 0 || entry >= kSelectKindCount)
        return;
    m_kindEntry = entry;
    const EventKind kind = Kind();
    // Channel ranges are enabled for the kinds from NoteOn to PtchBnd in EventKind's order.
    const bool channels = kind >= EventKind::NoteOn && kind <= EventKind::PtchBnd;
    // Channels are shown as 1..16; Params subtracts one.
    Open(m_range[kChannel], 1, 16, channels);
    const KindSpec spec = SpecOf(kind, m_patchBase);
    // A range is enabled when its label is not empty.
    Open(m_range[kValue], spec.value.lo, spec.value.hi, *spec.value.label != 0);
    Open(m_range[kSecond], spec.second.lo, spec.second.hi, *spec.second.label != 0);
    // Lengths reach 9999 times the timebase, kept within int32: a timebase of 480 allows 4799520
    // ticks.
    const int64_t longest = std::min<int64_t>(int64_t(m_p.timebase) * 9999, 0x7FFFFFFF);
    Open(m_range[kLength], 0, int32_t(longest), spec.length);
}

std::string_view SelectForm::Label(Range range) const
{
    const KindSpec spec = SpecOf(Kind(), m_patchBase);
    switch (range) {
        case kTime:
            return "&Time Range:";
        case kChannel:
            return "&Channel Range:";
        case kValue:
            return spec.value.label;
        case kSecond:
            return spec.second.label;
        case kLength:
            return spec.length ? "Note &Length:" : "";
    }
    return "";
}

bool SelectForm::IsNoteRange(Range range) const
{
    // Note names are used only for the value range of notes and key pressure.
    return range == kValue && (Kind() == EventKind::NoteOn || Kind() == EventKind::KeyPres);
}

bool SelectForm::IsTimeRange(Range range) const
{
    return range == kTime;
}

std::string SelectForm::Text(Range range, End end) const
{
    const NumberField& f = m_range[range][end];
    if (IsTimeRange(range))
        return TimeFieldText(m_p, f);
    if (IsNoteRange(range))
        return NoteText(m_p, f.value);
    return std::to_string(f.value);
}

std::optional<int64_t> SelectForm::ParseText(Range range, std::string_view text) const
{
    if (IsNoteRange(range))
        return ParseNoteText(m_p, text);
    if (const std::optional<int32_t> n = ParseSpinNumber(text))
        return *n;
    return std::nullopt;
}

bool SelectForm::SetText(Range range, End end, std::string_view text)
{
    if (IsTimeRange(range))
        return ReadTimeField(m_p, m_range[range][end], text);
    const std::optional<int64_t> v = ParseText(range, text);
    // Text that cannot be read leaves the field as it was and returns false.
    if (v)
        m_range[range][end].Set(*v);
    return v.has_value();
}

size_t SelectForm::Step(Range range, End end, std::string_view text, size_t caret, int step)
{
    NumberField& f = m_range[range][end];
    if (IsTimeRange(range))
        return StepTimeFieldAt(m_p, f, text, caret, step);
    // Note fields step through StepNoteField and other plain fields by the step itself; both
    // return the caret unchanged.
    if (IsNoteRange(range))
        f.Set(StepNoteField(f.value, step));
    else
        f.Set(int64_t(f.value) + step);
    return caret;
}

void SelectForm::ChooseSignature(int entry)
{
    if (entry < 0 || entry >= int(m_sigTexts.size()))
        return;
    m_sigEntry = entry;
    // Without a signature the measure is taken as one tick, so the portion fields hold 0..0.
    int32_t length = 1;
    if (entry > 0) {
        TimeSigEntry sig;
        sig.numerator = m_sigs[size_t(entry - 1)].numerator;
        sig.denomPower = m_sigs[size_t(entry - 1)].denomPower;
        length = MeasureTicks(sig, m_p.timebase);
    }
    for (NumberField& f : m_portion) {
        // Portion positions run 0..length - 1; the max keeps the top at 0 when MeasureTicks gives
        // 0 or less.
        f.SetRange(0, std::max(length - 1, 0));
        f.enabled = entry > 0;
    }
    // A newly chosen signature starts with the whole measure as its portion.
    m_portion[kLow].Set(0);
    m_portion[kHigh].Set(length - 1);
}

bool SelectForm::CanApply() const
{
    // Every enabled range needs its high end at or above its low end; disabled ranges are not
    // checked.
    for (const NumberField(&range)[2] : m_range)
        if (range[kLow].enabled && range[kHigh].value < range[kLow].value)
            return false;
    return true;
}

SelectParams SelectForm::Params() const
{
    SelectParams p;
    p.kind = Kind();
    p.from = m_range[kTime][kLow].value;
    p.to = m_range[kTime][kHigh].value;
    p.lowChannel = m_range[kChannel][kLow].value - 1;
    p.highChannel = m_range[kChannel][kHigh].value - 1;
    // Disabled ranges keep SelectParams' open defaults, so those values go untested.
    if (m_range[kValue][kLow].enabled) {
        // Program numbers lose the patch base: with base 1, the shown range 1..128 becomes 0..127.
        const int32_t base = p.kind == EventKind::PgmChg ? m_patchBase : 0;
        p.lowValue = m_range[kValue][kLow].value - base;
        p.highValue = m_range[kValue][kHigh].value - base;
    }
    if (m_range[kSecond][kLow].enabled) {
        p.lowSecond = m_range[kSecond][kLow].value;
        p.highSecond = m_range[kSecond][kHigh].value;
    }
    if (m_range[kLength][kLow].enabled) {
        p.lowLength = m_range[kLength][kLow].value;
        p.highLength = m_range[kLength][kHigh].value;
    }
    // A portion is set only when a signature is chosen; its ends are positions within that
    // signature's measure.
    if (m_sigEntry > 0) {
        p.portion = true;
        p.numerator = m_sigs[size_t(m_sigEntry - 1)].numerator;
        p.denomPower = m_sigs[size_t(m_sigEntry - 1)].denomPower;
        p.portionFrom = m_portion[kLow].value;
        p.portionTo = m_portion[kHigh].value;
    }
    return p;
}

int64_t SelectForm::Apply()
{
    // With a reversed range nothing changes, and the count of what is already selected is
    // returned.
    if (!CanApply())
        return SelectedEventCount(m_song, m_set.tracks);
    const SelectParams params = Params();
    for (int track : m_set.tracks)
        if (track >= 0 && track < m_song.trackCount)
            SelectEvents(m_song, track, params, m_add);
    // From here on, each Apply adds to the selection rather than clearing it first.
    m_add = true;
    const int64_t count = SelectedEventCount(m_song, m_set.tracks);
    // The text shows the total selected across the set's tracks.
    m_countText = Format("%ld Selected Events", {count});
    return count;
}

}  // namespace kv
