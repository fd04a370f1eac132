/*
 * Holds the clef helpers and the rules behind the Print Tracks dialog. PrintTracksForm copies each
 * track after track 0 into a row with a printed flag and a clef. Edits change only the form; Apply
 * writes the clefs back into the song and returns the ticked tracks. Every row accessor checks the
 * row range and returns a neutral value outside it.
 */
#include "score/printtracks.h"

#include <algorithm>
#include <cstdio>

#include "score/scorelayout.h"
#include "song/mapbuild.h"
#include "song/song.h"
#include "song/songreset.h"
#include "song/timetext.h"

namespace kv {

namespace {

bool HasNotes(const Track& t)
{
    // A track without notes has its lowest note above its highest.
    return t.lowestNote <= t.highestNote;
}

}  // namespace

const char* ClefName(int mode)
{
    switch (mode) {
        case kTrebleOnly:
            return "Treble";
        case kBassOnly:
            return "Bass";
        default:
            return "Grand (Treble & Bass)";
    }
}

int SuggestClef(const Song& song, int track)
{
    // An out-of-range track, or one without notes, gets grand.
    if (track < 0 || track >= kMaxTracks || !HasNotes(song.tracks[track]))
        return kGrandStaff;
    const Track& t = song.tracks[track];
    // The lowest note is tested first, so a high-lying track is treble however high it reaches.
    if (t.lowestNote >= 57)
        return kTrebleOnly;
    return t.highestNote >= 65 ? kGrandStaff : kBassOnly;
}

std::string SongTitle(const Song& song)
{
    const std::string& name = song.tracks[0].name;
    return name == kConductorTrackName ? std::string() : name;
}

PrintTracksForm::PrintTracksForm(const Song& song, const std::vector<int>& tracks) : m_song(song)
{
    // Rows start at track 1 and stop at kMaxTracks, so row r is track r + 1.
    for (int t = 1; t < song.trackCount && t < kMaxTracks; ++t) {
        m_tracks.push_back(t);
        m_printed.push_back(std::find(tracks.begin(), tracks.end(), t) != tracks.end());
        const int clef = song.tracks[t].clefMode;
        // Any mode other than treble or bass only becomes grand, the same rule SetClef applies.
        m_clefs.push_back(clef == kTrebleOnly || clef == kBassOnly ? clef : kGrandStaff);
    }
}

std::string PrintTracksForm::Entry(int row) const
{
    if (row < 0 || row >= Rows())
        return {};
    const int t = m_tracks[size_t(row)];
    // E.g. track 3 named Piano with a bass clef gives "3: Piano\tBass".
    return std::to_string(t) + ": " + m_song.tracks[t].name + "\t" + ClefName(m_clefs[size_t(row)]);
}

int PrintTracksForm::TrackOf(int row) const
{
    return row >= 0 && row < Rows() ? m_tracks[size_t(row)] : -1;
}

bool PrintTracksForm::Printed(int row) const
{
    return row >= 0 && row < Rows() && m_printed[size_t(row)];
}

void PrintTracksForm::SetPrinted(int row, bool on)
{
    if (row >= 0 && row < Rows())
        m_printed[size_t(row)] = on;
}

int PrintTracksForm::Clef(int row) const
{
    return row >= 0 && row < Rows() ? m_clefs[size_t(row)] : kGrandStaff;
}

void PrintTracksForm::SetClef(int row, int mode)
{
    if (row >= 0 && row < Rows())
        m_clefs[size_t(row)] = mode == kTrebleOnly || mode == kBassOnly ? mode : kGrandStaff;
}

std::string PrintTracksForm::RangeText(int row) const
{
    const int t = TrackOf(row);
    if (t < 0 || !HasNotes(m_song.tracks[t]))
        return "No notes in track.";
    const TimeParams p = TimeParamsOf(m_song);
    const Track& track = m_song.tracks[t];
    return "Notes range from " + NoteName(p, track.lowestNote, 0) + " to " +
           NoteName(p, track.highestNote, 0);
}

std::string PrintTracksForm::SuggestText(int row) const
{
    return std::string("Suggest: ") + ClefName(SuggestClef(m_song, TrackOf(row)));
}

void PrintTracksForm::SuggestAll()
{
    for (int row = 0; row < Rows(); ++row)
        m_clefs[size_t(row)] = SuggestClef(m_song, m_tracks[size_t(row)]);
}

std::vector<int> PrintTracksForm::Apply(Song& song) const
{
    std::vector<int> printed;
    for (int row = 0; row < Rows(); ++row) {
        const int t = m_tracks[size_t(row)];
        // Each row's clef is written to its track whether the row is ticked or not.
        song.tracks[t].clefMode = uint8_t(m_clefs[size_t(row)]);
        if (m_printed[size_t(row)])
            printed.push_back(t);
    }
    return printed;
}

}  // namespace kv
