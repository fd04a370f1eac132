/*
 * Holds the Track Transpose dialog's state between the dialog and the command. The constructor
 * seeds the mode, semitones and tones from the last confirmed values and the key from the song.
 * SetInKey keeps the two modes' fields mutually exclusive, and Params packs the current values for
 * the transpose run.
 */
#include "trackops/transposeform.h"

#include <algorithm>

#include "song/song.h"

namespace kv {
namespace {

int SongKeyAtZero(const Song& song)
{
    const std::vector<KeySigEntry>& keys = song.keySigMap.entries;
    // Uses key 7 (no sharps or flats) when the map is empty or its first entry starts after tick
    // 0. Otherwise it uses the first entry's key clamped into 0..14, so a stored 20 becomes 14.
    return keys.empty() || keys.front().tick > 0 ? 7 : std::clamp<int>(keys.front().key, 0, 14);
}

}  // namespace

TransposeForm::TransposeForm(const TrackMenuState& state, const Song& song)
    : m_inKey(state.transpose.inKey), m_key(SongKeyAtZero(song)), m_region(state.lastRegion)
{
    m_semitones.SetRange(-127, 127);
    m_semitones.Set(state.transpose.semitones);
    m_tones.SetRange(-80, 80);
    m_tones.Set(state.transpose.tones);
    // Runs after both fields have their ranges and values, so their enabled flags follow the
    // remembered mode.
    SetInKey(m_inKey);
}

void TransposeForm::SetInKey(bool inKey)
{
    m_inKey = inKey;
    m_semitones.enabled = !inKey;
    m_tones.enabled = inKey;
}

std::string_view TransposeForm::KeyText(int key)
{
    static constexpr std::string_view kTexts[15] = {
        "Cb Major/Ab Minor (7b)", "Gb Major/Eb Minor (6b)", "Db Major/Bb Minor (5b)", "Ab Major/F Minor (4b)",
        "Eb Major/C Minor (3b)",  "Bb Major/G Minor (2b)",  "F Major/D Minor (1b)",   "C Major/A Minor",
        "G Major/E Minor (1#)",   "D Major/B Minor (2#)",   "A Major/F# Minor (3#)",  "E Major/C# Minor (4#)",
        "B Major/G# Minor (5#)",  "F# Major/D# Minor (6#)", "C# Major/A# Minor (7#)",
    };
    return key >= 0 && key < 15 ? kTexts[key] : std::string_view{};
}

void TransposeForm::SetKey(int key)
{
    if (key >= 0 && key < 15)
        m_key = key;
}

TransposeParams TransposeForm::Params() const
{
    TransposeParams p;
    p.inKey = m_inKey;
    p.semitones = m_semitones.value;
    p.tones = m_tones.value;
    p.key = m_key;
    return p;
}

}  // namespace kv
