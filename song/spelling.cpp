/*
 * Derives the tonic, the out-of-key test and the staff step from a key signature through the
 * header's spelling tables, clamping the signature and folding keys into one octave before
 * indexing.
 */
#include "song/spelling.h"

namespace kv {

namespace {

int ClampKeySig(int keySig)
{
    return keySig < 0 ? 0 : (keySig > 14 ? 14 : keySig);
}

}  // namespace

int KeyTonic(int keySig)
{
    // keySig 8 (one sharp) gives (56 + 11) % 12 = 7, which is G.
    return (7 * ClampKeySig(keySig) + 11) % 12;
}

bool IsOutOfKey(int key, int keySig)
{
    const int semitone = ((key - KeyTonic(keySig)) % 12 + 12) % 12;
    return SpellingFor(keySig)[std::size_t(semitone)] >= kAltered;
}

int DiatonicStep(int key, int keySig)
{
    if (key < 0)
        key = 0;
    return (SpellingFor(keySig)[std::size_t(key % 12)] & 7) + 7 * (key / 12);
}

}  // namespace kv
