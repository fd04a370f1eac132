#include "clipboard/sectioncommands.h"

#include <algorithm>

#include "clipboard/sectionedits.h"
#include "document/mididoc.h"
#include "files/filemessages.h"
#include "platform/messages.h"
#include "song/scan.h"
#include "song/song.h"
#include "song/timemaps.h"
#include "song/trackstore.h"
#include "song/undostep.h"

namespace kv {
namespace {

bool InSong(const Song& song, const std::vector<int>& set)
{
    return std::all_of(set.begin(), set.end(), [&](int t) { return t >= 0 && t < song.trackCount; });
}

// To unset stands for the song's end, as it does for a copied section.
Tick SectionEnd(Song& song, Tick to)
{
    return to == kOpenEnd ? SongLength(song) : to;
}

// Releases the document's hold on time-signature changes however the
// command ends.
class TimeSigHold {
public:
    explicit TimeSigHold(CMidiDoc& doc) : m_doc(doc) { m_doc.HoldTimeSigChanges(); }
    ~TimeSigHold() { m_doc.ReleaseTimeSigChanges(); }
    TimeSigHold(const TimeSigHold&) = delete;
    TimeSigHold& operator=(const TimeSigHold&) = delete;

private:
    CMidiDoc& m_doc;
};

}  // namespace

std::vector<int> SelectedSectionTracks(const Song& song)
{
    std::vector<int> set;
    for (int i = 0; i < std::min(song.trackCount, kMaxTracks); ++i)
        if (song.tracks[i].trackSelected)
            set.push_back(i);
    return set;
}

bool DeleteSections(CMidiDoc& doc, const std::vector<int>& set, Tick from, Tick to)
{
    Song& song = doc.song();
    from = std::max<Tick>(from, 0);
    if (set.empty() || !InSong(song, set) || to < from)
        return false;
    doc.SetModified();
    {
        UndoStep step(song, "Delete Section");
        for (int track : set)
            DeleteSection(song, track, from, to);
    }
    doc.SongReplaced(false);
    return true;
}

bool NewMeasures(CMidiDoc& doc, const std::vector<int>& set, Tick from, Tick to)
{
    Song& song = doc.song();
    from = std::max<Tick>(from, 0);
    if (set.empty() || !InSong(song, set))
        return false;
    // Counted in 64 bits: From 0 with To unset would not fit a tick.
    const int64_t length = int64_t(SectionEnd(song, to)) - from + 1;
    if (length <= 0)
        return false;
    FileMessages messages(song);
    // Checked before anything moves, so a refusal leaves every track as it
    // was: the track storage would cut what passes the song's last tick.
    const int64_t last = LastTickOfSong(song);
    for (int track : set) {
        const Event* ev = LockNotes(song, track, false);
        const int32_t count = song.tracks[track].eventCount;
        if (ev && count > 0 && ev[count - 1].time >= from && ev[count - 1].time + length > last) {
            messages->ShowInfo(292);
            return false;
        }
    }
    doc.SetModified();
    bool opened = true;
    {
        TimeSigHold hold(doc);
        UndoStep step(song, "New Measures");
        WaitCursor wait(*messages);
        for (size_t k = 0; k < set.size() && opened; ++k) {
            messages->SetProgress(int(k), int(set.size()));
            const int32_t moved = OpenSection(song, set[k], from, Tick(length));
            if (moved == -2)
                messages->ShowInfo(292);
            opened = moved >= 0;
        }
        messages->SetProgress(0, 0);
    }
    doc.SongReplaced(false);
    return opened;
}

}  // namespace kv
