#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "eventdialogs/eventform.h"
#include "eventdialogs/eventkinds.h"
#include "eventdialogs/groupforms.h"
#include "trackops/trackset.h"

namespace kv {

class Clipboard;
class Messages;
class WavePlayer;
struct Song;

// The dialogs the editor opens: the skin runs each modally. RunEvent calls
// the form's Accept on OK until it accepts or cancels.
class EventDialogHost {
public:
    virtual ~EventDialogHost() = default;
    virtual bool RunEvent(EventForm& form) = 0;
    virtual bool RunKind(KindForm& form) = 0;
    virtual bool RunSlide(EventSlideForm& form) = 0;
    virtual bool RunArpeggio(ArpeggioForm& form) = 0;
    virtual bool RunEditGroup(EditGroupForm& form) = 0;
};

// An event as the merged order names it: the song's track and its index.
using EventRef = std::pair<int, int32_t>;

// The Event menu's edits on single events and on the selected events of a
// track set, each one undo step with its label; a refusal or a Cancel
// changes nothing and records no step. It keeps what the program remembers
// between dialogs for the run: the edit buffer, "Shift Following Events",
// the insert and search kinds and the arpeggio's spacing and order.
class EventEditor {
public:
    EventEditor(Song& song, Messages& messages);

    void SetDialogs(EventDialogHost* dialogs) { m_dialogs = dialogs; }
    void SetPatchBase(int patchBase) { m_patchBase = patchBase; }
    // The default bank of a track's patch-name set for a new program change.
    void SetDefaultBank(std::function<int(int track, int channel)> bank) { m_defaultBank = std::move(bank); }

    // The names the "Patch Event" dialog lists: the library (null: numbers
    // only), the program-wide "Sort by Name" setting it starts from, and,
    // after each Patch Event dialog whether OK or Cancel, the setting as it
    // then stands and whether a set was assigned to a port and channel.
    struct PatchNames {
        std::function<PatchLibrary*()> library;
        std::function<bool()> sortByName;
        std::function<void(bool sortByName, bool setAssigned)> closed;
    };
    void SetPatchNames(PatchNames names) { m_patchNames = std::move(names); }
    // What the "Wave" dialog pastes from, copies to and listens through;
    // null: none.
    void SetWaveSupport(Clipboard* clipboard, WavePlayer* player)
    {
        m_clipboard = clipboard;
        m_player = player;
    }

    // "Replace Event": the kind's dialog on a copy; on OK the event is
    // replaced, moved to its time alone or with every later event of the
    // track ("Shift Following Events"). Events without a dialog stay.
    bool Edit(const TrackSet& set, int track, int32_t index);
    // "Insert Event": asks the kind, prepares the edit buffer, opens its
    // dialog and inserts at index (-1: after the track's last event).
    bool Insert(const TrackSet& set, int track, int32_t index);
    // "Delete Event": every selected event of the set, one pass a track.
    void DeleteSelected(const TrackSet& set);
    // "Search Event": asks the kind and remembers it; MatchesSearch then
    // tells an event of that kind.
    bool AskSearchKind();
    bool MatchesSearch(const Event& e) const;
    // "Event Slide" from an event at rowTime: from holds each track's first
    // event at or after the row in merged order.
    bool Slide(const TrackSet& set, Tick rowTime, const std::vector<EventRef>& from);
    // "Event Arpeggio" with spacing 0 in the current order, and with the
    // dialog's: events are the selected ones in merged order.
    bool Chord(const TrackSet& set, const std::vector<EventRef>& events);
    bool Arpeggio(const TrackSet& set, const std::vector<EventRef>& events);
    // "Change Group" on the selected events.
    bool EditGroup(const TrackSet& set);
    // Tie Notes: in each track, a selected note that starts before or where
    // the previous selected note of its key and channel ends is joined to
    // it, which then lasts to the later end. CanTie: some note would be.
    bool CanTie(const TrackSet& set) const;
    bool TieNotes(const TrackSet& set);

    const Event& Buffer() const { return m_buffer; }
    bool ShiftFollowing() const { return m_shiftFollowing; }
    int InsertKind() const { return m_insertKind; }
    int SearchKind() const { return m_searchKind; }
    int32_t ArpeggioSpacing() const { return m_spacing; }

private:
    Event Prepare(int track, int32_t index, int choice);
    bool Spread(const TrackSet& set, const std::vector<EventRef>& events, int32_t spacing,
                ArpeggioOrder order);
    bool StorePayload(int track, Event& e, const std::vector<uint8_t>& bytes);
    // The event dialog of a form, with the patch names for a program change.
    bool RunEventDialog(EventForm& form, int track);

    Song& m_song;
    Messages& m_messages;
    EventDialogHost* m_dialogs = nullptr;
    std::function<int(int track, int channel)> m_defaultBank;
    PatchNames m_patchNames;
    int m_patchBase = 1;
    Event m_buffer;
    bool m_shiftFollowing = false;
    int m_insertKind = 0;
    int m_searchKind = 0;
    int32_t m_spacing = -1;  // timebase / 16 the first time
    ArpeggioOrder m_order = ArpeggioOrder::kAscending;
    Clipboard* m_clipboard = nullptr;
    WavePlayer* m_player = nullptr;
};

}  // namespace kv
