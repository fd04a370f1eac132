// Score layout over arbitrary notes, signatures and settings: every layout
// must end and keep its symbols inside the range's units.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "score/tests/scorefixture.h"

namespace {

// Reads big-endian values one byte at a time. Past the end of the input it yields zero bytes, so
// every setting below gets a value even from short input.
struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint32_t Next(int bytes)
    {
        uint32_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v = (v << 8) | (at < size ? data[at++] : 0);
        return v;
    }
    bool More() const { return at < size; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace kv;
    Reader in{data, size};
    test::ScoreFixture f;
    // Each setting is bounded by a modulus: timebase 10..970 in steps of ten, numerator 1..32,
    // denominator power 0..6 and key 0..14.
    f.song->timebase = int32_t(in.Next(1) % 97 + 1) * 10;
    const uint8_t numerator = uint8_t(in.Next(1) % 32 + 1);
    const uint8_t denomPower = uint8_t(in.Next(1) % 7);
    f.song->timeSigMap.entries = {TimeSigEntry{0, 1, numerator, denomPower, numerator}};
    f.song->keySigMap.entries = {KeySigEntry{0, uint8_t(in.Next(1) % 15), false}};
    const uint32_t flags = in.Next(1);
    // scRes falls in -1..7. The low five bits of the single flags byte switch the five options
    // below.
    f.settings.scRes = int32_t(in.Next(1) % 9) - 1;
    f.settings.smDot = int32_t(in.Next(1) % 7);
    f.settings.triplets = flags & 1;
    f.settings.noTies = flags & 2;
    f.settings.noRest = flags & 4;
    f.settings.simple = flags & 8;
    f.settings.chords = flags & 16;
    // The adjustments are centred on zero: byte 0 gives -128 and byte 255 gives 127.
    f.settings.stAdj = int32_t(in.Next(1)) - 128;
    f.settings.lnAdj = int32_t(in.Next(1)) - 128;
    const int32_t first = int32_t(in.Next(1) % 8);
    const int32_t measures = int32_t(in.Next(1) % 16 + 1);
    const int clef = int(in.Next(1) % 3);
    // Each event takes seven bytes: three for time, one for key and three for length. Key 127 adds
    // a text event instead of a note, and the low bit of its length chooses the text flag.
    for (int n = 0; n < 400 && in.More(); ++n) {
        const int32_t time = int32_t(in.Next(3));
        const int key = int(in.Next(1) & 0x7F);
        const int32_t length = int32_t(in.Next(3));
        if (key == 0x7F)
            f.Text(time, "x ", (length & 1) != 0);
        else
            f.Note(time, key, length);
    }
    const ScoreLayout& l = f.Lay(first, measures, clef);
    // A symbol outside 0..Units() or pointing past track 1's events aborts the run, so the fuzzer
    // records the input.
    for (const ScoreSymbol& s : l.Symbols())
        if (s.unit < 0 || s.unit > l.Units() || s.event >= f.song->tracks[1].eventCount)
            std::abort();
    return 0;
}
