#include "trackops/runtrackop.h"

#include <optional>

#include "platform/messages.h"
#include "song/song.h"
#include "song/undostep.h"

namespace kv {
void ShowTrackRunProgress(Song& song, const TrackRunOptions& options, int done, int total)
{
    if (!options.showProgress)
        return;
    if (options.progress)
        options.progress(done, total);
    else if (song.messages)
        song.messages->SetProgress(done, total);
}

void RunTrackOperation(Song& song, const std::vector<int>& tracks, const char* undoLabel,
                       const TrackWorker& worker, const TrackRunOptions& options)
{
    std::optional<WaitCursor> wait;
    if (song.messages)
        wait.emplace(*song.messages);
    const int total = int(tracks.size());
    {
        UndoStep step(song, undoLabel);
        ShowTrackRunProgress(song, options, 0, total);
        int done = 0;
        for (int track : tracks) {
            // The next-track row is empty, and a change there would grow the
            // song by a track of nothing: it is passed over with the rest.
            if (track >= 0 && track < song.trackCount && IsTrackIndex(track))
                worker(song, track);
            ShowTrackRunProgress(song, options, ++done, total);
        }
        wait.reset();
    }
    // Lengths, delays and loops may have changed: the song's end follows.
    SongLength(song);
    ShowTrackRunProgress(song, options, 0, 0);
}

}  // namespace kv
