#pragma once

#include <cstdint>
#include <optional>

#include "trackops/trackset.h"
#include "windows/commandrouter.h"

namespace kv {

class Clipboard;
class CMidiDoc;
class EventEditor;
class PasteForm;

// The Event menu's commands and the selection's Paste as the piano roll
// hands them on: the event dialogs and edits work on its track's selected
// events. Apart from the window so that the window's staff geometry and the
// patch names' headers never meet.
std::optional<CommandState> QueryEventCommand(EventEditor* editor, int32_t id, const TrackSet& set,
                                              int selected);
// current: the window's current note (-1 none), where Insert puts a new event
// and Slide starts.
void RunEventCommand(EventEditor& editor, int32_t id, CMidiDoc& doc, const TrackSet& set, int32_t current);

// Paste...: asks through ask and pastes the selection clipboard into set.
void PasteAsked(CMidiDoc& doc, const TrackSet& set, Clipboard& clipboard, bool (*ask)(void*, PasteForm&),
                void* context);

}  // namespace kv
