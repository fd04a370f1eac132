/*
 * Reads and writes the score's settings through a settings store by walking two tables: one of
 * integer keys with their allowed ranges, one of on/off flags. Each table entry pairs a key name
 * with a pointer to the ScoreSettings member it fills. Reading starts from a default-constructed
 * ScoreSettings, so a member's default is what a missing key returns. Writing walks the same
 * tables, so a key added to a table is both read and written. The two chord accidental characters
 * sit outside the tables because they need a printable check rather than a clamp.
 */
#include "score/scoresettingsio.h"

#include <algorithm>

#include "platform/settingsstore.h"

namespace kv {

namespace {

// The pointer to member lets one loop read or write any int32_t field; low and high bound what a
// read may return, and std::clamp needs low <= high in every entry.
struct NumberKey {
    const char* name;
    int32_t ScoreSettings::*field;
    int32_t low, high;
};

struct FlagKey {
    const char* name;
    bool ScoreSettings::*field;
};

// Distances run to a metre, which no paper reaches.
constexpr int32_t kMaxDistance = 100000;

// Keys are looked up by name, so order here only sets the write order; a stored "Staves" of 40
// reads as 15 and one of 2 as 5, and distances, in hundredths of a millimetre, stop at 100000.
constexpr NumberKey kNumbers[] = {
    {"ScRes", &ScoreSettings::scRes, 0, 6},
    {"SmDot", &ScoreSettings::smDot, 0, 6},
    {"StAdj", &ScoreSettings::stAdj, -960, 960},
    {"LnAdj", &ScoreSettings::lnAdj, -960, 960},
    {"LnPer", &ScoreSettings::lnPer, 50, 150},
    {"Split", &ScoreSettings::split, 0, 127},
    {"FontPt", &ScoreSettings::fontPt, 8, 60},
    {"Left", &ScoreSettings::left, 0, kMaxDistance},
    {"Right", &ScoreSettings::right, 0, kMaxDistance},
    {"Top", &ScoreSettings::top, 0, kMaxDistance},
    {"Bottom", &ScoreSettings::bottom, 0, kMaxDistance},
    {"Units", &ScoreSettings::units, 0, 1},
    {"Title", &ScoreSettings::title, 0, kMaxDistance},
    {"Footer", &ScoreSettings::footer, 0, kMaxDistance},
    {"Staves", &ScoreSettings::staves, 5, 15},
    {"MeasLn", &ScoreSettings::measLn, 0, 20},
};

// Flags are stored as 1 or 0, but read back as on for any non-zero value.
constexpr FlagKey kFlags[] = {
    {"Triplt", &ScoreSettings::triplets},
    {"NoTies", &ScoreSettings::noTies},
    {"NoRest", &ScoreSettings::noRest},
    {"Simple", &ScoreSettings::simple},
    {"Fixed", &ScoreSettings::fixed},
    {"Spread", &ScoreSettings::spread},
    {"Lyrics", &ScoreSettings::lyrics},
    {"Chord", &ScoreSettings::chords},
    {"ShowDash", &ScoreSettings::showDash},
    {"TrackN", &ScoreSettings::trackNames},
    {"Page#s", &ScoreSettings::pageNumbers},
    {"Meas#s", &ScoreSettings::measureNumbers},
    {"TrkName", &ScoreSettings::printTrackNames},
    {"Justify", &ScoreSettings::justify},
};

uint8_t ReadCharacter(const SettingsStore& store, const char* app, const char* key, uint8_t def)
{
    // The default handed in is the member's own default, so a missing key leaves it unchanged.
    const int value = store.GetInt(app, kScoreSection, key, def);
    // A stored 98 ('b') is kept, while 10 or 300 falls back to def.
    return value >= 32 && value < 127 ? uint8_t(value) : def;
}

}  // namespace

ScoreSettings ReadScoreSettings(const SettingsStore& store, const char* app)
{
    ScoreSettings s;
    for (const NumberKey& k : kNumbers)
        s.*k.field = std::clamp(store.GetInt(app, kScoreSection, k.name, s.*k.field), k.low, k.high);
    for (const FlagKey& k : kFlags)
        s.*k.field = store.GetInt(app, kScoreSection, k.name, s.*k.field ? 1 : 0) != 0;
    s.chFlat = ReadCharacter(store, app, "chFlat", s.chFlat);
    s.chSharp = ReadCharacter(store, app, "chSharp", s.chSharp);
    return s;
}

void WriteScoreSettings(SettingsStore& store, const char* app, const ScoreSettings& s)
{
    for (const NumberKey& k : kNumbers)
        store.WriteInt(app, kScoreSection, k.name, s.*k.field);
    for (const FlagKey& k : kFlags)
        store.WriteInt(app, kScoreSection, k.name, s.*k.field ? 1 : 0);
    // Characters are written as their numeric codes, the form ReadCharacter reads back.
    store.WriteInt(app, kScoreSection, "chFlat", s.chFlat);
    store.WriteInt(app, kScoreSection, "chSharp", s.chSharp);
}

}  // namespace kv
