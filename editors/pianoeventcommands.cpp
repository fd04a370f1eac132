/*
 * Connects the piano roll's Event menu and Paste to an EventEditor and the clipboard.
 * QueryEventCommand reports whether each event command is enabled, from the editor's presence and
 * the selected count; for other ids it returns nullopt. RunEventCommand reads the current track's
 * selection and calls the matching editor action. PasteAsked builds a paste form from the song's
 * time parameters and position, and lets the caller's callback fill it. It pastes only when the
 * callback returns true.
 */
#include "editors/pianoeventcommands.h"

#include <vector>

#include "clipboard/pastesection.h"
#include "document/mididoc.h"
#include "eventdialogs/eventeditor.h"
#include "eventdialogs/groupforms.h"
#include "song/song.h"
#include "windows/commandtable.h"

namespace kv {

std::optional<CommandState> QueryEventCommand(EventEditor* editor, int32_t id, const TrackSet& set,
                                              int selected)
{
    switch (id) {
        case kCmdEventEdit:
        case kCmdEventChord:
        case kCmdEventSlide:
            return CommandState{editor && selected > 0, false};
        case kCmdEventArpeggio:
            // Arpeggio and tie need at least two selected events; tie also asks the editor whether
            // the set can be tied.
            return CommandState{editor && selected > 1, false};
        case kCmdEventTieNotes:
            return CommandState{editor && selected > 1 && editor->CanTie(set), false};
        case kCmdEventInsert:
            // Insert needs only an editor, not a selection.
            return CommandState{editor != nullptr, false};
        default:
            return std::nullopt;
    }
}

void RunEventCommand(EventEditor& editor, int32_t id, CMidiDoc& doc, const TrackSet& set, int32_t current)
{
    const Track& t = doc.song().tracks[set.current];
    switch (id) {
        case kCmdEventEdit:
            // More than one selected event opens the group editor, and exactly one opens the
            // single editor on it. With none, nothing happens.
            if (t.selectedCount > 1)
                editor.EditGroup(set);
            else if (t.firstSelected >= 0)
                editor.Edit(set, set.current, t.firstSelected);
            return;
        case kCmdEventInsert:
            editor.Insert(set, set.current, current);
            return;
        case kCmdEventChord:
        case kCmdEventArpeggio: {
            std::vector<EventRef> events;
            // Every selected event of the current track is collected, in index order, as a
            // reference for chord or arpeggio.
            for (int32_t i = 0; i < t.eventCount; ++i)
                if (t.events[size_t(i)].Selected())
                    events.push_back({set.current, i});
            if (id == kCmdEventChord)
                editor.Chord(set, events);
            else
                editor.Arpeggio(set, events);
            return;
        }
        case kCmdEventTieNotes:
            editor.TieNotes(set);
            return;
        case kCmdEventSlide: {
            // From the current note (the first selected one without it) on.
            const int32_t from = current >= 0 && current < t.eventCount ? current : t.firstSelected;
            if (from >= 0)
                editor.Slide(set, t.events[size_t(from)].time, {{set.current, from}});
            return;
        }
        default:
            return;
    }
}

void PasteAsked(CMidiDoc& doc, const TrackSet& set, Clipboard& clipboard, bool (*ask)(void*, PasteForm&),
                void* context)
{
    PasteForm form(TimeParamsOf(doc.song()), doc.song().from);
    if (ask(context, form))
        PasteSelection(doc, set.tracks, form.start.value.value, form.useTrackChannel, clipboard);
}

}  // namespace kv
