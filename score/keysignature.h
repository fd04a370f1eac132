#pragma once

#include <array>
#include <cstdint>

namespace kv {

// The keys whose staff steps carry a key signature's accidentals, in
// drawing order: the first n of a row for n sharps or flats.
inline constexpr std::array<uint8_t, 7> kTrebleFlats = {71, 76, 69, 74, 67, 72, 65};
inline constexpr std::array<uint8_t, 7> kTrebleSharps = {77, 72, 79, 74, 69, 76, 71};
inline constexpr std::array<uint8_t, 7> kBassFlats = {47, 52, 45, 50, 43, 48, 41};
inline constexpr std::array<uint8_t, 7> kBassSharps = {53, 48, 55, 50, 45, 52, 47};

// What a key signature draws after a key change: naturals on the previous
// key's positions cancelFrom..cancelTo - 1, then its own count sharps or
// flats. Signatures are the map's 0..14 (sharps or flats plus 7).
struct KeySigGlyphs {
    int cancelFrom = 0;
    int cancelTo = 0;
    bool cancelSharps = false;
    int count = 0;
    bool sharps = false;

    int Glyphs() const { return cancelTo - cancelFrom + count; }
};
KeySigGlyphs KeyChangeGlyphs(int previous, int next);

}  // namespace kv
