#pragma once

#include <functional>
#include <vector>

namespace kv {

struct Song;

// The progress of a run: done of total tracks; (0, 0) clears the indicator.
using TrackProgress = std::function<void(int done, int total)>;
// A Track-menu worker, called once for each track of the set.
using TrackWorker = std::function<void(Song& song, int track)>;

// How a command's run shows itself.
struct TrackRunOptions {
    // The status bar's progress indicator, 0 of N to N of N. Slide shows
    // none.
    bool showProgress = true;
    // Where progress goes; empty: the song's messages (the status bar).
    TrackProgress progress;
};

// Progress after done of total tracks as the options say (0 of 0 clears it).
void ShowTrackRunProgress(Song& song, const TrackRunOptions& options, int done, int total);

// The driver of every Track-menu command that changes events, once its
// dialog was confirmed and its values remembered: the wait cursor, one undo
// step with the command's label, the worker on each track of the set in
// order with the progress after each, then the step ends (the song is
// marked modified when anything changed), the song's length is worked out
// again and the indicator clears. Tracks
// outside the song, and the empty next-track row, are passed over.
void RunTrackOperation(Song& song, const std::vector<int>& tracks, const char* undoLabel,
                       const TrackWorker& worker, const TrackRunOptions& options = {});

}  // namespace kv
