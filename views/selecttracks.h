#pragma once

#include <string>
#include <vector>

namespace kv {

class CMidiDoc;
struct Song;

// The rules of the "Select Track" dialog every window of a track set shares:
// "&Show Tracks:" (several rows), "&Current Track:" and "&Follow currently
// selected track". Both lists hold one entry per track and a last one for
// the next, new track.
class SelectTracksForm {
public:
    static constexpr const char* kTitle = "Select Track";

    SelectTracksForm(const Song& song, const std::vector<int>& tracks, int current, bool follow);

    // "%2d: %s" of number and name; the last "%2d: <<new track>>".
    const std::vector<std::string>& Entries() const { return m_entries; }
    bool Shown(int row) const;
    void SetShown(int row, bool on);
    int Current() const { return m_current; }
    void SetCurrent(int row);
    bool Follow() const { return m_follow; }
    void SetFollow(bool on) { m_follow = on; }

    // The rows shown, in track order; the current track alone when none is.
    std::vector<int> Tracks() const;
    // Following: the song's track selection becomes the set (each track
    // whose selection differs is changed) and the current track the song's
    // (the only selected one when the set holds one track).
    void ApplyToSong(CMidiDoc& doc) const;

private:
    std::vector<std::string> m_entries;
    std::vector<bool> m_shown;
    int m_current = 0;
    bool m_follow = false;
};

}  // namespace kv
