#pragma once

#include <cstdint>
#include <string_view>

#include "trackops/formfield.h"
#include "trackops/trackopparams.h"

namespace kv {

struct Song;

// The rules of the "Track Transpose" dialog: the two modes with the fields
// of the one not chosen disabled, the key starting at the song's key at
// time 0 (not remembered), the rest as last confirmed.
class TransposeForm {
public:
    static constexpr const char* kTitle = "Track Transpose";

    TransposeForm(const TrackMenuState& state, const Song& song);

    // "&Number of Semitones:" or "In &Key".
    bool InKey() const { return m_inKey; }
    void SetInKey(bool inKey);
    // -127..127, enabled by semitones.
    const NumberField& Semitones() const { return m_semitones; }
    void SetSemitones(int64_t n) { m_semitones.Set(n); }
    // "&Song Key:", entries 0..14 ("Cb Major/Ab Minor (7b)" ..
    // "C# Major/A# Minor (7#)"), and "Number of &Tones:" -80..80, both
    // enabled in key.
    static std::string_view KeyText(int key);
    int Key() const { return m_key; }
    void SetKey(int key);
    bool KeyEnabled() const { return m_inKey; }
    const NumberField& Tones() const { return m_tones; }
    void SetTones(int64_t n) { m_tones.Set(n); }
    Region GetRegion() const { return m_region; }
    void SetRegion(Region region) { m_region = region; }

    TransposeParams Params() const;

private:
    bool m_inKey;
    NumberField m_semitones;
    int m_key;
    NumberField m_tones;
    Region m_region;
};

}  // namespace kv
