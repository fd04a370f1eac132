#pragma once

#include <vector>

namespace kv {

class CMidiDoc;
struct Song;

// Whole-track commands of the track list and the main window. Each runs in
// its own undo step and tells the views.

// Mute on a set of tracks: ends solo mode on the set first; then unmutes the
// whole set when any track of it is muted, else mutes it. A changed mute is
// saved with the song.
void MuteTracks(CMidiDoc& doc, const std::vector<int>& set);
// Solo on a set: toggles solo mode; while it is on, every track outside the
// set is silenced (not saved).
void SoloTracks(CMidiDoc& doc, const std::vector<int>& set);

// The selected tracks (the next-track row never), in table order.
std::vector<int> SelectedTracks(const Song& song);

// Delete Track, Clear Track and New Track. New Track inserts an empty track
// at the current track, which must be above 0; false when it cannot.
void DeleteSelectedTracks(CMidiDoc& doc);
void ClearSelectedTracks(CMidiDoc& doc);
bool NewTrack(CMidiDoc& doc);

// Leaves one Program Change of program and bank in the track: the first one
// changed, the later ones deleted, or one inserted at time 0 before the
// other events there. False when the track's Events cannot be had.
bool SetTrackPatch(Song& song, int track, int program, int bank);
// Clear Patch: every Program Change of the selected tracks goes.
void ClearPatch(CMidiDoc& doc);

// Every channel event of the track moves to channel, which the track then
// carries (a track without one takes it as a new track would).
bool MoveToChannel(Song& song, int track, int channel);

}  // namespace kv
