/*
 * Converts tempos typed in beats per minute x 100 to the microseconds an Event stores and back. It
 * also gives the fixed labels shown for event kinds, text types and own subtypes.
 */
#include "song/event.h"

#include "song/timeconvert.h"

namespace kv {

void Event::SetTempo(int32_t bpm100)
{
    // 0 and negative values divide by nothing: all ones, clamped to the
    // slowest tempo.
    SetTempoUs(TempoUsFromValue(bpm100 > 0 ? uint32_t(bpm100) : 0));
}

uint16_t Event::TempoBpm100() const
{
    return TempoValueFromUs(TempoUs());
}

std::string_view EventKindLabel(EventKind kind)
{
    static constexpr std::string_view kLabels[16] = {
        "Tempo",   "TimeSig", "MetaTxt", "KVLEvt!", "Wave",    "Key Sig", "Error60", "Error70",
        "NoteOff", "Note On", "KeyPres", "CtrlChg", "Pgm Chg", "CnlPres", "PtchBnd", "Sys Ex",
    };
    // Every kind is a high nibble, so shifting by 4 gives 0..15 and indexes the 16 labels.
    return kLabels[uint8_t(kind) >> 4];
}

std::string_view TextTypeLabel(int textType)
{
    static constexpr std::string_view kLabels[8] = {
        "!Error0", "Text", "\xC2\xA9      ", "TrkName", "InsName", "Lyric", "Marker", "Cue Pt",
    };
    // Types outside 0..7 get the label of type 0.
    return textType >= 0 && textType < 8 ? kLabels[textType] : kLabels[0];
}

std::string_view OwnSubtypeLabel(int subtype)
{
    if (subtype == 0)
        return "MCI";
    if (subtype == 1)
        return "Chord";
    return EventKindLabel(EventKind::Own);
}

}  // namespace kv
