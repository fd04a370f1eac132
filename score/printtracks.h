#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

struct Song;

// The name of a clef mode (score/scorelayout.h): "Grand (Treble & Bass)", "Treble", "Bass"; a value outside
// them reads as grand.
const char* ClefName(int mode);
// The clef a track's notes suggest from its lowest and highest key: none,
// grand; the lowest at least 57, treble; else the highest at least 65,
// grand; else bass.
int SuggestClef(const Song& song, int track);

// The title a printed score takes until the user sets one: the conductor
// track's name, unless empty or still the one a new song gives it.
std::string SongTitle(const Song& song);

// The rules of the "Print Tracks" dialog: one row per track of the song
// after the conductor, "%d: %s\t%s" of number, name and clef, each ticked
// when it prints; the clef of the row chosen can be changed.
class PrintTracksForm {
public:
    static constexpr const char* kTitle = "Print Tracks";

    // tracks: the tracks printing now; clefs are the tracks' own.
    PrintTracksForm(const Song& song, const std::vector<int>& tracks);

    int Rows() const { return int(m_tracks.size()); }
    std::string Entry(int row) const;
    int TrackOf(int row) const;
    bool Printed(int row) const;
    void SetPrinted(int row, bool on);
    int Clef(int row) const;
    void SetClef(int row, int mode);
    // "Notes range from %s to %s" or "No notes in track."
    std::string RangeText(int row) const;
    // "Suggest: %s"
    std::string SuggestText(int row) const;
    // "&Automatically Determine Clefs": every row its suggestion.
    void SuggestAll();

    // OK: the tracks ticked, in track order (empty prints nothing, message
    // 347), and each row's clef into its track.
    std::vector<int> Apply(Song& song) const;

private:
    const Song& m_song;
    std::vector<int> m_tracks;
    std::vector<bool> m_printed;
    std::vector<int> m_clefs;
};

}  // namespace kv
