#include "score/keysignature.h"

#include <algorithm>

namespace kv {

KeySigGlyphs KeyChangeGlyphs(int previous, int next)
{
    previous = std::clamp(previous, 0, 14) - 7;
    next = std::clamp(next, 0, 14) - 7;
    KeySigGlyphs g;
    g.sharps = next > 0;
    g.count = next < 0 ? -next : next;
    g.cancelSharps = previous > 0;
    const int had = previous < 0 ? -previous : previous;
    // Going the other way cancels everything; fewer of the same kind cancels
    // the ones past the new count.
    if (had > 0 && (g.count == 0 || g.cancelSharps != g.sharps)) {
        g.cancelTo = had;
    } else if (had > g.count) {
        g.cancelFrom = g.count;
        g.cancelTo = had;
    }
    return g;
}

}  // namespace kv
