/*
 * Holds the state of the "Select Track" dialog for a song: one entry per track plus a row for the
 * next new track, a shown flag per row, the current row and the follow switch. The constructor
 * builds the entries and marks the given tracks. Tracks turns the flags into the set, and
 * ApplyToSong writes that set and the current track back through the document, notifying it of
 * each change.
 */
#include "views/selecttracks.h"

#include <algorithm>
#include <cstdio>

#include "document/mididoc.h"
#include "song/song.h"

namespace kv {

SelectTracksForm::SelectTracksForm(const Song& song, const std::vector<int>& tracks, int current, bool follow)
    : m_follow(follow)
{
    // With kMaxTracks tracks the extra "new track" row is left out.
    const int rows = std::min(song.trackCount + 1, kMaxTracks);
    // snprintf cuts a name longer than the buffer instead of overrunning it.
    char text[300];
    for (int t = 0; t < rows; ++t) {
        if (t < song.trackCount)
            std::snprintf(text, sizeof text, "%2d: %s", t, song.tracks[t].name.c_str());
        else
            std::snprintf(text, sizeof text, "%2d: <<new track>>", t);
        m_entries.push_back(text);
    }
    m_shown.assign(m_entries.size(), false);
    // SetShown ignores track numbers without a row, so stray entries in tracks change nothing.
    for (int t : tracks)
        SetShown(t, true);
    SetCurrent(current);
}

bool SelectTracksForm::Shown(int row) const
{
    return row >= 0 && row < int(m_shown.size()) && m_shown[size_t(row)];
}

void SelectTracksForm::SetShown(int row, bool on)
{
    if (row >= 0 && row < int(m_shown.size()))
        m_shown[size_t(row)] = on;
}

void SelectTracksForm::SetCurrent(int row)
{
    // Clamped into the entry rows, so Current always names a row.
    m_current = std::clamp(row, 0, int(m_entries.size()) - 1);
}

std::vector<int> SelectTracksForm::Tracks() const
{
    std::vector<int> tracks;
    for (size_t t = 0; t < m_shown.size(); ++t)
        if (m_shown[t])
            tracks.push_back(int(t));
    // When no row is shown, the set falls back to the current row alone, so the set is never
    // empty.
    if (tracks.empty())
        tracks.push_back(m_current);
    return tracks;
}

void SelectTracksForm::ApplyToSong(CMidiDoc& doc) const
{
    Song& song = doc.song();
    const std::vector<int> set = Tracks();
    // Every row is compared, including the "new track" row, and TrackListSelection is called only
    // for tracks whose flag actually changes.
    for (int t = 0; t < int(m_shown.size()); ++t) {
        const int want = std::find(set.begin(), set.end(), t) != set.end() ? 1 : 0;
        if (song.tracks[t].trackSelected != want) {
            song.tracks[t].trackSelected = want;
            doc.TrackListSelection(t);
        }
    }
    // The second argument is true only when the set holds exactly one track.
    doc.CurrentTrackChanged(m_current, set.size() == 1);
}

}  // namespace kv
