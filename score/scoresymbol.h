#pragma once

#include <cstdint>

namespace kv {

// Symbol and glyph kinds: what layout produces and what drawing draws. The
// note, rest and text kinds are layout's; the rest are drawing's own.
namespace sym {
inline constexpr int kStaff = 0;
inline constexpr int kTrebleClef = 1;
inline constexpr int kBassClef = 2;
inline constexpr int kLedger = 3;
inline constexpr int kLedgerDisplaced = 4;
inline constexpr int kNoteUp = 5;       // 5..11: whole .. sixty-fourth, stem up
inline constexpr int kNoteDown = 12;    // 12..18: stem down
inline constexpr int kBeamedUp = 19;    // 19..25
inline constexpr int kBeamedDown = 26;  // 26..32
inline constexpr int kBlank = 33;
inline constexpr int kHeaderReserve = 34;
inline constexpr int kNatural = 35;
inline constexpr int kFlat = 36;
inline constexpr int kSharp = 37;
inline constexpr int kBar = 38;
inline constexpr int kFinalBar = 39;
inline constexpr int kDoubleBar = 40;
inline constexpr int kMeasureRest = 41;
inline constexpr int kRest = 42;  // 42..48: whole .. sixty-fourth
inline constexpr int kDot = 49;
inline constexpr int kDoubleDot = 50;
inline constexpr int kChordHeadUp = 51;
inline constexpr int kChordHeadDown = 52;
inline constexpr int kStemUp = 53;
inline constexpr int kStemDown = 54;
inline constexpr int kBeamsUp = 55;    // 55..58: one to four beams
inline constexpr int kBeamsDown = 59;  // 59..62
inline constexpr int kHeadOffset = 63;
inline constexpr int kUnused64 = 64;
inline constexpr int kBraceUpper = 65;
inline constexpr int kBraceLower = 66;
inline constexpr int kTimeSig = 67;
inline constexpr int kKeySig = 68;
inline constexpr int kTripletNumeral = 69;
inline constexpr int kLyric = 70;
inline constexpr int kChordName = 71;
inline constexpr int kChordSharp = 72;
inline constexpr int kChordFlat = 73;
inline constexpr int kCount = 74;
}  // namespace sym

// ScoreSymbol::flags bits.
inline constexpr int32_t kShowSharp = 0x0001;
inline constexpr int32_t kShowFlat = 0x0002;
inline constexpr int32_t kShowNatural = 0x0004;
inline constexpr int32_t kAccidentalBits = 0x0007;
inline constexpr int32_t kStemDone = 0x0008;  // working flag of the stem pass
inline constexpr int32_t kTiedFrom = 0x0010;
inline constexpr int32_t kTiedTo = 0x0020;
inline constexpr int32_t kDotted = 0x0040;
inline constexpr int32_t kDoubleDotted = 0x0080;
inline constexpr int32_t kBassStaff = 0x0100;
inline constexpr int32_t kChordMember = 0x0200;
inline constexpr int32_t kStemOwner = 0x0400;
inline constexpr int32_t kBeamNext = 0x0800;
inline constexpr int32_t kBeamPrev = 0x1000;
inline constexpr int32_t kBeamBits = kBeamNext | kBeamPrev;
inline constexpr int32_t kDisplaced = 0x2000;
inline constexpr int32_t kStemDown = 0x4000;
inline constexpr int32_t kTriplet = 0x8000;

// The step codes that sort before every note at one unit: stored as the
// code minus 35 in a signed byte.
inline constexpr int kCodeText = 251;
inline constexpr int kCodeBar = 252;
inline constexpr int kCodeKeySig = 253;
inline constexpr int kCodeTimeSig = 254;
inline constexpr int kCodeRest = 255;
inline constexpr int8_t StepOfCode(int code)
{
    return int8_t(uint8_t(code - 35));
}

// One positioned notation symbol. step is the staff step of a note (middle
// C is 0, each line or space one step) or a code's StepOfCode.
struct ScoreSymbol {
    uint8_t kind = 0;
    int8_t step = 0;
    int32_t unit = 0;  // grid unit from the start of the range
    int32_t flags = 0;
    int32_t event = -1;  // index of the Event in the track; -1 for bars, rests, signatures
    int32_t x = 0;       // from the x of the unit's column
    int32_t accidentalX = 0;

    bool IsNote() const { return kind >= sym::kNoteUp && kind < sym::kNoteUp + 7; }
    bool IsText() const { return kind == sym::kLyric || kind == sym::kChordName; }
    bool IsBar() const { return kind >= sym::kBar && kind <= sym::kDoubleBar; }
    bool IsRest() const { return kind >= sym::kMeasureRest && kind <= sym::kRest + 6; }
    bool OnBass() const { return (flags & kBassStaff) != 0; }
    // 0 whole .. 6 sixty-fourth, for notes and rests.
    int Value() const { return IsNote() ? kind - sym::kNoteUp : kind - sym::kRest; }

    bool operator==(const ScoreSymbol&) const = default;
};

}  // namespace kv
