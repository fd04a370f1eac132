#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kv {

// How a key is written on a staff. Every staff row is one diatonic step
// (seven rows per octave); a black key shares the row of a white neighbour,
// and which one depends on the key signature: keys with sharps (and C major)
// write C# on the C row, keys with flats write D flat on the D row.

// Indexed by the semitone above C: the row 0..6 (C, D, E, F, G, A, B) of
// that semitone, plus kAltered when it is not a note of the major scale
// starting on C.
inline constexpr uint8_t kAltered = 16;
inline constexpr std::array<uint8_t, 12> SharpSpelling = {0, 16, 1, 17, 2, 3, 19, 4, 20, 5, 21, 6};
inline constexpr std::array<uint8_t, 12> FlatSpelling = {0, 17, 1, 18, 2, 3, 20, 4, 21, 5, 22, 6};

// Row to semitone: the key a row stands for without an accidental.
inline constexpr std::array<uint8_t, 7> SharpRows = {0, 2, 4, 5, 7, 9, 11};
inline constexpr std::array<uint8_t, 7> FlatRows = {0, 1, 3, 5, 6, 8, 10};

// A key signature as the key-signature map holds it: sharps (positive) or
// flats (negative) plus 7, 0..14. Values past 14 read as 14.
inline bool HasSharps(int keySig)
{
    return keySig >= 7;
}
inline const std::array<uint8_t, 12>& SpellingFor(int keySig)
{
    return HasSharps(keySig) ? SharpSpelling : FlatSpelling;
}
inline const std::array<uint8_t, 7>& RowsFor(int keySig)
{
    return HasSharps(keySig) ? SharpRows : FlatRows;
}

// The tonic semitone of the signature's major key.
int KeyTonic(int keySig);
// True when key (0..127) is no note of the signature's major scale.
bool IsOutOfKey(int key, int keySig);
// The diatonic step of key counted from C -1 (key 0): row + 7 per octave.
int DiatonicStep(int key, int keySig);

}  // namespace kv
