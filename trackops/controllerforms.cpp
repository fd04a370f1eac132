/*
 * Holds the field rules of the Controller Fill and Controller Thin dialogs, seeded from the
 * remembered TrackMenuState and the song, and turns them back into FillParams and ThinParams. Each
 * form keeps NumberFields with a range and an enabled flag. SetKind is the one place that adjusts
 * ranges and enabling when the kind changes, and each constructor calls it last so the fields
 * start consistent with the chosen kind. FillForm also keeps a blank flag for the maximum, which
 * Params turns into 0 for no limit.
 */
#include "trackops/controllerforms.h"

#include <algorithm>

#include "controls/spinlogic.h"
#include "song/song.h"

namespace kv {
namespace {

constexpr const char* kFillTexts[kFillKindCount] = {"Note Velocity",    "Key Pressure", "Controller Change",
                                                    "Channel Pressure", "Pitch Bend",   "Song Tempo"};
constexpr const char* kThinTexts[kThinKindCount] = {"Key Pressure", "Controller Change", "Channel Pressure",
                                                    "Pitch Bend", "Song Tempo"};

struct ValueRange {
    int32_t lo;
    int32_t hi;
};

// Gives both the range of the two value fields and, in the constructor, their starting values.
ValueRange FillRange(FillKind kind)
{
    switch (kind) {
        case FillKind::kVelocity:
            return {1, 127};
        case FillKind::kBend:
            return {-8192, 8191};
        case FillKind::kTempo:
            return {8, 350};
        default:
            return {0, 127};
    }
}

// The values of m_numberKind; its initial -1 means none has been set yet.
constexpr int kNoNumber = 0, kKeyNumber = 1, kControllerNumber = 2;

}  // namespace

FillForm::FillForm(const TrackMenuState& state, const Song& song, const TimeParams& p, int track) : m_p(p)
{
    FillKind kind = state.fillKind;
    // Track 0 always fills tempo and other tracks never do; a remembered tempo becomes Controller
    // Change.
    if (track == 0)
        kind = FillKind::kTempo;
    else if (kind == FillKind::kTempo)
        kind = FillKind::kController;
    m_channel.SetRange(1, 16);
    // The track's stored channel is 0-based while the field is 1-based. An index that is not a
    // track starts at 1.
    m_channel.Set(IsTrackIndex(track) ? song.tracks[track].channel + 1 : 1);
    m_number.SetRange(0, 127);
    OpenTimeField(m_p, m_time[kStart], song.from);
    OpenTimeField(m_p, m_time[kEnd], song.to);
    const ValueRange r = FillRange(kind);
    for (NumberField& f : m_value)
        f.SetRange(r.lo, r.hi);
    // The start takes the range's lowest value and the end its highest, for example 0 and 127 for
    // a controller.
    m_value[kStart].Set(r.lo);
    m_value[kEnd].Set(r.hi);
    m_max.SetRange(2, 999);
    // A remembered 0 leaves the maximum blank.
    if (state.fillMax > 0)
        SetMaximum(state.fillMax);
    SetKind(kind);
}

std::string_view FillForm::KindText(int kind)
{
    return kind >= 0 && kind < kFillKindCount ? kFillTexts[kind] : "";
}

void FillForm::SetKind(FillKind kind)
{
    if (int(kind) < 0 || int(kind) >= kFillKindCount)
        return;
    m_kind = kind;
    m_channel.enabled = kind != FillKind::kVelocity && kind != FillKind::kTempo;
    const ValueRange r = FillRange(kind);
    for (NumberField& f : m_value)
        f.SetRange(r.lo, r.hi);
    const int numberKind = kind == FillKind::kKeyPressure  ? kKeyNumber
                           : kind == FillKind::kController ? kControllerNumber
                                                           : kNoNumber;
    // Because m_numberKind starts at -1, the first SetKind always sets the number and its enabled
    // flag. Later calls reset the number only when its meaning changes: Key Pressure to Controller
    // Change sets 7, and Controller Change to Pitch Bend sets 0 and disables the field.
    if (numberKind != m_numberKind) {
        m_numberKind = numberKind;
        m_number.Set(numberKind == kKeyNumber ? 60 : numberKind == kControllerNumber ? 7 : 0);
        m_number.enabled = numberKind != kNoNumber;
    }
}

std::string_view FillForm::NumberLabel() const
{
    // The controller label is also returned when the field has no meaning and is disabled.
    return m_numberKind == kKeyNumber ? "&Key #:" : "C&ontroller #:";
}

void FillForm::SetMaximum(int64_t v)
{
    m_max.Set(v);
    m_maxBlank = false;
}

std::string FillForm::MaximumText() const
{
    return m_maxBlank ? std::string() : std::to_string(m_max.value);
}

bool FillForm::SetMaximumText(std::string_view text)
{
    // Only spaces and tabs, or nothing at all, count as blank.
    if (text.find_first_not_of(" \t") == std::string_view::npos) {
        m_maxBlank = true;
        return true;
    }
    const std::optional<int32_t> n = ParseSpinNumber(text);
    // Unparsable text leaves both the field and the blank flag unchanged and returns false.
    if (n)
        SetMaximum(*n);
    return n.has_value();
}

FillParams FillForm::Params() const
{
    FillParams p;
    p.kind = m_kind;
    // Converts back to a 0-based channel, 0..15.
    p.channel = m_channel.value - 1;
    p.number = m_number.value;
    p.t0 = m_time[kStart].value;
    p.t1 = m_time[kEnd].value;
    p.w0 = m_value[kStart].value;
    p.w1 = m_value[kEnd].value;
    // 0 is what FillRamp reads as no limit.
    p.max = m_maxBlank ? 0 : m_max.value;
    return p;
}

ThinForm::ThinForm(const TrackMenuState& state, int32_t timebase)
    : m_kind(state.thin.kind), m_region(state.lastRegion)
{
    m_channel.SetRange(1, 16);
    m_channel.Set(state.thin.channel + 1);
    m_number.SetRange(0, 127);
    m_number.Set(state.thin.number);
    // The upper bound is at least 1, so a timebase of 0 still gives a usable range.
    m_perQuarter.SetRange(1, std::max(timebase, 1));
    m_perQuarter.Set(state.thin.perQuarter);
    SetKind(m_kind);
}

std::string_view ThinForm::KindText(int kind)
{
    return kind >= 0 && kind < kThinKindCount ? kThinTexts[kind] : "";
}

void ThinForm::SetKind(ThinKind kind)
{
    if (int(kind) < 0 || int(kind) >= kThinKindCount)
        return;
    m_kind = kind;
    // Only Key Pressure and Controller Change use a number, and only tempo has no channel.
    m_number.enabled = kind == ThinKind::kKeyPressure || kind == ThinKind::kController;
    m_channel.enabled = kind != ThinKind::kTempo;
}

std::string_view ThinForm::NumberLabel() const
{
    return m_kind == ThinKind::kKeyPressure ? "&Key #:" : "C&ontroller #:";
}

ThinParams ThinForm::Params() const
{
    ThinParams p;
    p.kind = m_kind;
    p.channel = m_channel.value - 1;
    p.number = m_number.value;
    p.perQuarter = m_perQuarter.value;
    return p;
}

}  // namespace kv
