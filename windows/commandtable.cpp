/*
 * Assembles the main window's command rows into one table in menu order and answers lookups on it.
 * Most rows are constant arrays here; BuildTable copies them, splices the Notes rows in after the
 * Event menu, then appends one row per transport command and per clock source from their own
 * lists, then the MIDI set-up and the later menus. CommandTable builds that vector once, on its
 * first call, and hands out a span over it, so the pointers FindCommand returns stay valid until
 * the program ends. CommandMenuPath and CommandShownKey read a row's menu, text and key fields,
 * splitting the text at its tab.
 */
#include "windows/commandtable.h"

#include <string>
#include <vector>

#include "transport/synccontrol.h"
#include "transport/transportcommands.h"

namespace kv {
namespace {

// Menu names keep their '&' mnemonic as the menu bar shows them; CommandMenuPath strips it to form
// a path's first part, so "&File" yields "File".
constexpr const char* kFile = "&File";
constexpr const char* kEdit = "&Edit";
// BuildTable finds the Event menu by comparing each row's menu to this text by content, not by
// pointer, and puts the Notes rows after the last row that matches, so renaming it here renames it
// for that search too.
constexpr const char* kEvent = "E&vent";
// Only the kNoteEntry rows use this menu; they reach the table through BuildTable's insertion, not
// through kBeforeTransport.
constexpr const char* kNotes = "&Notes";
constexpr const char* kTrack = "T&rack";
constexpr const char* kSong = "&Song";
constexpr const char* kOptions = "&Options";
// Transport rows that carry menu text and every kMidiSetup row go under this menu; the MIDI set-up
// is appended after the transport rows, so it ends the menu.
constexpr const char* kTransport = "&Transport";
// The Window and Help rows are appended last in BuildTable, after the transport and clock rows, so
// these two menus follow Transport.
constexpr const char* kWindow = "&Window";
constexpr const char* kHelp = "&Help";

// The menus before the Transport menu.
constexpr CommandInfo kBeforeTransport[] = {
    {kCmdFileNew, kFile, "&New", "Ctrl+N", false, false, "actionNew", "document-new", "Create a new song"},
    {kCmdFileOpen, kFile, "&Open...", "Ctrl+O", false, false, "actionOpen", "document-open",
     "Open an existing song"},
    {kCmdFileSave, kFile, "&Save", "Ctrl+S", false, false, "actionSave", "document-save", "Save the song"},
    {kCmdFileSaveAs, kFile, "Save &As...", nullptr, false, false, "actionSaveAs", "document-save-as",
     "Save the song with a new name"},
    {kCmdFileExportAudio, kFile, "Export &Audio...", nullptr, false, true, "actionExportAudio",
     "kv-export-audio", "Render the song through the built-in synthesiser to a WAV or FLAC file"},
    {kCmdFileImportRol, kFile, "Import &ROL...", nullptr, false, false, "actionImportRol", "kv-import-rol",
     "Import a ROL song as a new song"},
    {kCmdFilePrint, kFile, "&Print...", "Ctrl+P", false, true, "actionPrint", "document-print",
     "Print the score"},
    {kCmdFilePrintPreview, kFile, "Print Pre&view", nullptr, false, false, "actionPrintPreview",
     "document-print-preview", "Show the printed pages of the score"},
    {kCmdFilePageSetup, kFile, "Page Set&up...", nullptr, false, false, "actionPageSetup",
     "document-page-setup", "Set the margins, titles and size of the printed score"},
    {kCmdFilePrintTracks, kFile, "Print &Tracks...", nullptr, false, false, "actionPrintTracks",
     "kv-print-tracks", "Choose the tracks the score prints and their clefs"},
    {kCmdAppExit, kFile, "E&xit", "Ctrl+Q", false, true, "actionExit", "application-exit",
     "Quit the program; prompts to save the song"},
    {kCmdEditUndo, kEdit, "&Undo", nullptr, false, false, "actionUndo", "edit-undo", "Undo the last change"},
    {kCmdEditCut, kEdit, "Cu&t", nullptr, false, true, "actionCut", "edit-cut",
     "Cut the selection and put it on the clipboard"},
    {kCmdEditCopy, kEdit, "&Copy", nullptr, false, false, "actionCopy", "edit-copy",
     "Copy the selection to the clipboard"},
    {kCmdEditPaste, kEdit, "&Paste", nullptr, false, false, "actionPaste", "edit-paste",
     "Insert what the clipboard holds"},
    {kCmdEditPasteHere, kEdit, "Paste &Here", nullptr, false, false, "actionPasteHere", "kv-paste-here",
     "Paste the clipboard's events at the place clicked"},
    {kCmdEditClear, kEdit, "Cl&ear", nullptr, false, false, "actionClear", "edit-clear",
     "Empty the selection, keeping its place"},
    {kCmdEditDelete, kEdit, "&Delete", nullptr, false, false, "actionDelete", "edit-delete",
     "Remove the selection and close the gap"},
    {kCmdNewTrack, kEdit, "&New Track\tIns", "Ins", false, true, "actionNewTrack", "kv-new-track",
     "Insert an empty track before the current track"},
    {kCmdSolo, kEdit, "S&olo", nullptr, false, true, "actionSolo", "kv-solo",
     "Play only the selected tracks, or all tracks again"},
    {kCmdMute, kEdit, "&Mute", nullptr, false, false, "actionMute", "kv-mute",
     "Silence the selected tracks, or let them play again"},
    {kCmdEditSaveClipboard, kEdit, "Save Clip&board...", nullptr, false, true, "actionSaveClipboard",
     "kv-clipboard-save", "Save what the clipboard holds to a clipboard file"},
    {kCmdEditLoadClipboard, kEdit, "&Load Clipboard...", nullptr, false, false, "actionLoadClipboard",
     "kv-clipboard-load", "Put a clipboard file's music on the clipboard"},
    // The Event menu: the event windows' commands on single events and on
    // the selected events of their track sets. Enter, Ins and Del reach
    // Edit, Insert and Delete in the window itself.
    {kCmdEventEdit, kEvent, "&Edit...", nullptr, false, false, "actionEventEdit", "kv-event-edit",
     "Edit the selected event or events"},
    {kCmdEventInsert, kEvent, "&Insert...", nullptr, false, false, "actionEventInsert", "kv-event-insert",
     "Insert a new event"},
    {kCmdEventSearch, kEvent, "&Search...\tCtrl+F", "Ctrl+F", false, true, "actionEventSearch", "edit-find",
     "Search for an event of a given type"},
    {kCmdEventNext, kEvent, "&Next", nullptr, false, false, "actionEventNext", "go-next",
     "Search for the next event of the same type"},
    {kCmdEventPrevious, kEvent, "&Previous", nullptr, false, false, "actionEventPrevious", "go-previous",
     "Search for the previous event of the same type"},
    {kCmdEventNextSelected, kEvent, "Next Se&lected\tF3", "F3", false, false, "actionEventNextSelected",
     "kv-event-next-selected", "Go to the next selected event"},
    {kCmdEventPreviousSelected, kEvent, "Previous Selec&ted\tF4", "F4", false, false,
     "actionEventPreviousSelected", "kv-event-previous-selected", "Go to the previous selected event"},
    {kCmdEventSlide, kEvent, "Sli&de...", nullptr, false, true, "actionEventSlide", "kv-event-slide",
     "Slide the events from the current event on"},
    {kCmdEventChord, kEvent, "&Chord\tCtrl+H", "Ctrl+H", false, false, "actionEventChord", "kv-event-chord",
     "Give the selected events the time of the first"},
    {kCmdEventArpeggio, kEvent, "&Arpeggio...", nullptr, false, false, "actionEventArpeggio",
     "kv-event-arpeggio", "Spread the selected events in time"},
    {kCmdEventTieNotes, kEvent, "Tie N&otes", nullptr, false, false, "actionEventTieNotes", "kv-event-tie",
     "Join the selected notes of one key into one note"},
    {kCmdEventImportSysEx, kEvent, "&Import System Exclusive...", nullptr, false, true,
     "actionEventImportSysEx", "kv-sysex-import",
     "Put every message of a system exclusive file into the current track"},
    {kCmdSetFromTime, kEvent, "Set &From Time\tF11", "F11", false, true, "actionSetFromTime", "kv-set-from",
     "Set the From time to the current event's time"},
    {kCmdSetToTime, kEvent, "Set To Ti&me\tF12", "F12", false, false, "actionSetToTime", "kv-set-to",
     "Set the To time to the current event's time"},
    {kCmdSelectTracks, kEvent, "Select T&racks...", nullptr, false, true, "actionSelectTracks",
     "kv-select-tracks", "Choose the tracks the window shows"},
    {kCmdEventListProperties, kEvent, "Propert&ies...", nullptr, false, false, "actionEventListProperties",
     "kv-event-list-properties", "Choose the event list's columns and colours"},
    // The Track menu: each command opens its dialog and changes the track set.
    {kCmdTrackAdjustments, kTrack, "&Adjustments...", nullptr, false, false, "actionTrackAdjustments",
     "kv-track-adjustments", "Make temporary adjustments to the track."},
    {kCmdTrackChange, kTrack, "&Change...", nullptr, false, false, "actionTrackChange", "kv-track-change",
     "Change values in the track."},
    {kCmdTrackClearSection, kTrack, "C&lear Section...", nullptr, false, false, "actionTrackClearSection",
     "kv-track-clear-section", "Delete a section of the track."},
    {kCmdTrackControllerFill, kTrack, "Controller &Fill...", nullptr, false, false,
     "actionTrackControllerFill", "kv-track-controller-fill",
     "Fill a section of the track with continuous events."},
    {kCmdTrackControllerThin, kTrack, "Controller T&hin...", nullptr, false, false,
     "actionTrackControllerThin", "kv-track-controller-thin",
     "Remove some of the extra controller events from the track."},
    {kCmdTrackFilterChannel, kTrack, "Filter Cha&nnel...", nullptr, false, false, "actionTrackFilterChannel",
     "kv-track-filter-channel", "Filter events on selected channels from the track."},
    {kCmdTrackFilterEvents, kTrack, "Filter &Events...", nullptr, false, false, "actionTrackFilterEvents",
     "kv-track-filter-events", "Filter events from the track depending on their event type."},
    {kCmdTrackHumanize, kTrack, "H&umanize...", nullptr, false, false, "actionTrackHumanize",
     "kv-track-humanize", "Un-quantize the track so it sounds more natural."},
    {kCmdTrackInformation, kTrack, "&Information...", nullptr, false, false, "actionTrackInformation",
     "kv-track-information", "View information about the selected track."},
    {kCmdTrackMerge, kTrack, "Mer&ge...", nullptr, false, false, "actionTrackMerge", "kv-track-merge",
     "Merge one or more tracks into a track."},
    {kCmdTrackPatterns, kTrack, "&Patterns...", nullptr, false, false, "actionTrackPatterns",
     "kv-track-patterns", "Transform the tracks based on a pattern."},
    {kCmdTrackQuantize, kTrack, "&Quantize...", nullptr, false, false, "actionTrackQuantize",
     "kv-track-quantize", "Quantize the events in the track."},
    {kCmdTrackReplicate, kTrack, "&Replicate...", nullptr, false, false, "actionTrackReplicate",
     "kv-track-replicate", "Copy a section of the track one or more times."},
    {kCmdTrackSelect, kTrack, "&Select...\tF2", "F2", false, false, "actionTrackSelect", "kv-track-select",
     "Select events in the track."},
    {kCmdTrackSlide, kTrack, "Sli&de...", nullptr, false, false, "actionTrackSlide", "kv-track-slide",
     "Slide events in the selected tracks."},
    {kCmdTrackSplit, kTrack, "Spli&t...", nullptr, false, false, "actionTrackSplit", "kv-track-split",
     "Split the track into multiple tracks."},
    {kCmdTrackSwing, kTrack, "S&wing...", nullptr, false, false, "actionTrackSwing", "kv-track-swing",
     "Add some swing to the track."},
    {kCmdTrackTransform, kTrack, "Transfor&m...", nullptr, false, false, "actionTrackTransform",
     "kv-track-transform", "Transform the events in the track."},
    {kCmdTrackTranspose, kTrack, "Transp&ose...", nullptr, false, false, "actionTrackTranspose",
     "kv-track-transpose", "Transpose notes in the track."},
    // The Song menu: song-wide values and rescaling.
    {kCmdSongTimebase, kSong, "Time &Base...", nullptr, false, false, "actionSongTimebase",
     "kv-song-timebase", "Change the number of ticks per quarter note, keeping the music where it is"},
    {kCmdSongFitToTime, kSong, "&Fit to Time...", nullptr, false, false, "actionSongFitToTime", "kv-song-fit",
     "Scale the song's tempos so that it lasts a chosen time"},
    {kCmdWavePreparation, kSong, "&Wave Preparation...", nullptr, false, true, "actionWavePreparation",
     "kv-wave-prep", "Set Preparation time for Wave events"},
    {kCmdAuthoringMark, kSong, "&Authoring Guidelines Mark", nullptr, true, false, "actionAuthoringMark",
     "kv-authoring-mark", "Mark the song as meeting the MIDI file authoring guidelines"},
    {kCmdPreferences, kOptions, "&Preferences...", nullptr, false, false, "actionPreferences",
     "preferences-system", "Change the program's preferences"},
    {kCmdPatchNames, kOptions, "Patch &Names...", nullptr, false, false, "actionPatchNames", "kv-patch-names",
     "Choose the patch names of each port and channel"},
    {kCmdSysExLibrarian, kOptions, "&System Exclusive...", nullptr, false, true, "actionSysExLibrarian",
     "kv-sysex-librarian", "Receive, keep and send an instrument's bulk dumps"},
    {kCmdSysExCustomize, kOptions, "System E&xclusive Customize...", nullptr, false, false,
     "actionSysExCustomize", "kv-sysex-customize", "Edit the dump requests and the librarian's settings"},
};

// The MIDI set-up at the end of the Transport menu.
constexpr CommandInfo kMidiSetup[] = {
    {kCmdMidiConfigure, kTransport, "&Configure...", nullptr, false, true, "actionMidiConfigure",
     "kv-midi-configure", "Select the MIDI Devices to use"},
    {kCmdMidiOptions, kTransport, "&Options...", nullptr, false, false, "actionMidiOptions", "kv-midi-options",
     "Adjust MIDI Options"},
    {kCmdRemoteControl, kTransport, "R&emote Control", nullptr, true, true, "actionRemoteControl",
     "kv-remote-control", "Run the transport and step recording from a MIDI keyboard"},
    {kCmdRemoteSetup, kTransport, "Remote Control Setup...", nullptr, false, false, "actionRemoteSetup",
     "kv-remote-setup", "Set up the Remote Control feature."},
};

// The menus after the Transport menu.
constexpr CommandInfo kAfterTransport[] = {
    {kCmdEventList, kWindow, "&Event List", nullptr, false, false, "actionEventList", "kv-event-list",
     "Open an event list window"},
    {kCmdPianoRoll, kWindow, "&Piano Roll", nullptr, false, false, "actionPianoRoll", "kv-piano-roll",
     "Open a piano roll window"},
    {kCmdScore, kWindow, "&Score", nullptr, false, false, "actionScore", "kv-score", "Open a score window"},
    {kCmdControllerView, kWindow, "&Controller View", nullptr, false, false, "actionControllerView",
     "kv-controller-view", "Open a controller view window"},
    {kCmdDrumView, kWindow, "&Drum View", nullptr, false, false, "actionDrumView", "kv-drum-view",
     "Open a drum view window"},
    {kCmdSongView, kWindow, "Song &View", nullptr, false, false, "actionSongView", "kv-song-view",
     "Open the song view window"},
    {kCmdKeyboard, kWindow, "&Keyboard", nullptr, false, false, "actionKeyboard", "kv-keyboard",
     "Open the keyboard window"},
    {kCmdStepRecord, kWindow, "Step &Record", nullptr, false, false, "actionStepRecord", "kv-step-record",
     "Open the step record window"},
    {kCmdMixer, kWindow, "&Mixer", nullptr, false, false, "actionMixer", "kv-mixer", "Open a mixer window"},
    {kCmdWindowCascade, kWindow, "C&ascade", nullptr, false, true, "actionCascade", "kv-window-cascade",
     "Arrange the song windows so they overlap"},
    {kCmdWindowTile, kWindow, "&Tile", nullptr, false, false, "actionTile", "kv-window-tile",
     "Arrange the song windows side by side"},
    {kCmdWindowArrange, kWindow, "Arrange &Icons", nullptr, false, false, "actionArrangeIcons",
     "kv-window-arrange", "Line up the minimised song windows along the bottom"},
    {kCmdWindowCloseAll, kWindow, "C&lose All", nullptr, false, false, "actionCloseAll", "window-close",
     "Close every song window"},
    {kCmdSavePositions, kWindow, "Save window positions now", nullptr, false, true, "actionSavePositions",
     "kv-positions-save", "Save the places of the main window and the song windows"},
    {kCmdRestorePositions, kWindow, "Restore saved window positions now", nullptr, false, false,
     "actionRestorePositions", "kv-positions-restore", "Put the windows back in their saved places"},
    {kCmdAlwaysSavePositions, kWindow, "Always save window positions when exiting", nullptr, true, false,
     "actionAlwaysSavePositions", "kv-positions-always", "Save the window places whenever the program ends"},
    {kCmdHelpTopics, kHelp, "&Help Topics", nullptr, false, false, "actionHelpTopics", "help-contents",
     "List the help topics"},
    {kCmdContextHelp, kHelp, "&Context Help", "Shift+F1", false, false, "actionHelpContext", "help-whatsthis",
     "Show help on the item clicked next"},
    {kCmdHelp, nullptr, nullptr, "F1", false, false, "actionHelp", "help-contents",
     "Show the help topic of the active window"},
    {kCmdTipOfTheDay, kHelp, "&Tip of the Day...", nullptr, false, true, "actionTipOfTheDay",
     "dialog-information", "Show a tip on using the program"},
    {kCmdAbout, kHelp, "&About Kelvane Professional...", nullptr, false, false, "actionAbout", "help-about",
     "Show the program's version and the MIDI engine's"},
};

// The Notes menu: the note editors' tools and note entry, which the
// palette's buttons and the editors' context menus show too.
constexpr CommandInfo kNoteEntry[] = {
    {kCmdToolSelect, kNotes, "&Select", nullptr, true, false, "actionToolSelect", "kv-tool-select",
     "Select events to edit"},
    {kCmdToolDraw, kNotes, "&Draw", nullptr, true, false, "actionToolDraw", "kv-tool-draw",
     "Draw new events"},
    {kCmdToolErase, kNotes, "&Erase", nullptr, true, false, "actionToolErase", "kv-tool-erase",
     "Erase events"},
    {kCmdNoteWhole, kNotes, "&Whole Note", nullptr, true, true, "actionNoteWhole", "kv-note-whole",
     "Whole Note"},
    {kCmdNoteWhole + 1, kNotes, "&Half Note", nullptr, true, false, "actionNoteHalf", "kv-note-half",
     "Half Note"},
    {kCmdNoteWhole + 2, kNotes, "&Quarter Note", nullptr, true, false, "actionNoteQuarter", "kv-note-quarter",
     "Quarter Note"},
    {kCmdNoteWhole + 3, kNotes, "&Eighth Note", nullptr, true, false, "actionNoteEighth", "kv-note-eighth",
     "Eighth Note"},
    {kCmdNoteWhole + 4, kNotes, "Si&xteenth Note", nullptr, true, false, "actionNoteSixteenth",
     "kv-note-16th", "Sixteenth Note"},
    {kCmdNoteWhole + 5, kNotes, "&Thirty-second Note", nullptr, true, false, "actionNoteThirtySecond",
     "kv-note-32nd", "Thirty-second Note"},
    {kCmdNoteSixtyFourth, kNotes, "Sixty-&fourth Note", nullptr, true, false, "actionNoteSixtyFourth",
     "kv-note-64th", "Sixty-fourth Note"},
    {kCmdNoteDotted, kNotes, "&Dotted", nullptr, true, true, "actionNoteDotted", "kv-note-dotted",
     "Make the selected notes longer by half"},
    {kCmdNoteTriplet, kNotes, "T&riplet", nullptr, true, false, "actionNoteTriplet", "kv-note-triplet",
     "Make the selected notes shorter by one third"},
    {kCmdNoteNatural, kNotes, "&Natural", nullptr, true, true, "actionNoteNatural", "kv-natural",
     "Make the selected notes the natural for the key"},
    {kCmdNoteAccidental, kNotes, "&Accidental", nullptr, true, false, "actionNoteAccidental", "kv-accidental",
     "Make the selected notes the accidental for the key"},
    {kCmdSnap, kNotes, "S&nap", nullptr, true, true, "actionSnap", "kv-snap",
     "Snap notes so they start exactly at a snap interval"},
    {kCmdSnapAuto, kNotes, "&Auto Snap", nullptr, true, false, "actionSnapAuto", "kv-snap-auto",
     "Snap interval is the same as the current note length."},
    {kCmdSnapWhole, kNotes, "Snap to Whole Note", nullptr, true, true, "actionSnapWhole", "kv-snap-whole",
     "Snap to whole note boundary"},
    {kCmdSnapWhole + 1, kNotes, "Snap to Half Note", nullptr, true, false, "actionSnapHalf", "kv-snap-half",
     "Snap to half note boundary"},
    {kCmdSnapWhole + 2, kNotes, "Snap to Quarter Note", nullptr, true, false, "actionSnapQuarter",
     "kv-snap-quarter", "Snap to quarter note boundary"},
    {kCmdSnapWhole + 3, kNotes, "Snap to Eighth Note", nullptr, true, false, "actionSnapEighth",
     "kv-snap-eighth", "Snap to eighth note boundary"},
    {kCmdSnapWhole + 4, kNotes, "Snap to Sixteenth Note", nullptr, true, false, "actionSnapSixteenth",
     "kv-snap-16th", "Snap to sixteenth note boundary"},
    {kCmdSnapWhole + 5, kNotes, "Snap to Thirty-second Note", nullptr, true, false, "actionSnapThirtySecond",
     "kv-snap-32nd", "Snap to thirty-second note boundary"},
    {kCmdSnapSixtyFourth, kNotes, "Snap to Sixty-fourth Note", nullptr, true, false, "actionSnapSixtyFourth",
     "kv-snap-64th", "Snap to sixth-fourth note boundary"},
    {kCmdPianoRollProperties, kNotes, "Piano Roll Propert&ies...", nullptr, false, true,
     "actionPianoRollProperties", "kv-piano-properties", "Select the properties for the Piano Roll"},
};

// Builds the full table: kBeforeTransport, then the Notes rows spliced in after the last Event
// row, then one row per transport command and per clock source, then kMidiSetup and
// kAfterTransport. The menus then run File, Edit, Event, Notes, Track, Song, Options, Transport,
// Window, Help in the order the rows come.
std::vector<CommandInfo> BuildTable()
{
    // A copy of the constant rows, because the next step inserts into the middle of the table
    // rather than only appending.
    std::vector<CommandInfo> table(std::begin(kBeforeTransport), std::end(kBeforeTransport));
    // The Notes menu follows the Event menu.
    auto afterEvent = table.begin();
    // Keeps the position just past the last row whose menu reads "E&vent", so the Notes rows land
    // after the whole Event menu. Rows with a null menu fail the check; if no row matched,
    // afterEvent would stay at begin and the Notes rows would come first.
    for (auto it = table.begin(); it != table.end(); ++it)
        if (it->menu && std::string(it->menu) == kEvent)
            afterEvent = it + 1;
    // The insert comes before any push_back, so afterEvent, taken from the same unchanged vector,
    // is still valid here; it may not be after this call, and it is not used again.
    table.insert(afterEvent, std::begin(kNoteEntry), std::end(kNoteEntry));
    // The transport's rows are its own (transport/transportcommands.cpp).
    for (const TransportCommandInfo& t : TransportCommands()) {
        // Transport rows map field by field; one with no menu text gets a null menu, so it keeps
        // its key but has no menu item. separatorBefore is false for all of them; the MIDI
        // set-up's first row, Configure, carries the separator that follows them.
        table.push_back({t.id, t.menuText ? kTransport : nullptr, t.menuText, t.accelerator, t.checkable,
                         false, t.name, t.icon, t.prompt});
    }
    // The clock sources: toolbar buttons with check marks, no menu items.
    for (const SyncCommandInfo& s : SyncCommands())
        table.push_back({s.id, nullptr, nullptr, nullptr, true, false, s.name, s.icon, s.prompt});
    // Appended after the clock-source rows, which have null menus, so in the Transport menu the
    // set-up items directly follow the last transport item that has text, with Configure's
    // separator above them.
    table.insert(table.end(), std::begin(kMidiSetup), std::end(kMidiSetup));
    // The Window and Help rows close the table; the F1 help row among them has neither a menu nor
    // a text, only its key.
    table.insert(table.end(), std::begin(kAfterTransport), std::end(kAfterTransport));
    // Returned by value; the copy CommandTable keeps is the only one callers ever see.
    return table;
}

}  // namespace

// Every caller sees the same table: the span points into a function-local static vector, so both
// it and any pointer into it stay valid until the program ends.
std::span<const CommandInfo> CommandTable()
{
    // Built on the first call only; C++ runs this initialisation once even when several threads
    // call at the same time, and the vector is never changed afterwards.
    static const std::vector<CommandInfo> table = BuildTable();
    return table;
}

const CommandInfo* FindCommand(int32_t id)
{
    // A linear scan in menu order; if two rows shared an id, the first would be returned. The
    // note-length and snap rows are found by their computed ids, e.g. kCmdNoteWhole + 2 = 33205
    // for the quarter note.
    for (const CommandInfo& c : CommandTable())
        if (c.id == id)
            return &c;
    // Null for an id no row carries, so callers must check the result before using it.
    return nullptr;
}

// Builds "menu/item": for Undo, the menu "&Edit" loses its '&' to give "Edit", and the text
// "&Undo" has no tab and stays whole, so the result is "Edit/&Undo". For "&New Track\tIns" the tab
// and the key after it are cut, giving "Edit/&New Track".
std::string CommandMenuPath(const CommandInfo& command)
{
    // Rows without a menu item, such as the F1 help row and the clock sources, have no path;
    // returning early also avoids building a std::string from a null pointer.
    if (!command.menu || !command.text)
        return {};
    // The menu by its name, the item as its text reads, mnemonic and all.
    std::string menu = command.menu;
    // Only the menu name loses its '&' characters; the item's text below keeps its mnemonic.
    std::erase(menu, '&');
    const std::string text = command.text;
    // find returns npos when the text has no tab, and substr(0, npos) then keeps the whole text.
    return menu + "/" + text.substr(0, text.find('\t'));
}

// The key shown after the tab wins over the carried key, since the text may name a key another
// command carries, as Play shows Space. "Next Se&lected\tF3" gives "F3"; Context Help's text has
// no tab, so its carried "Shift+F1" is returned; the F1 help row has no text and returns "F1".
std::string CommandShownKey(const CommandInfo& command)
{
    // A null text, as on rows without a menu item, goes straight to the carried key.
    if (command.text) {
        const std::string text = command.text;
        const size_t tab = text.find('\t');
        // A tab as the text's last character yields an empty string here rather than the carried
        // key.
        if (tab != std::string::npos)
            return text.substr(tab + 1);
    }
    // Empty when the row carries no key either, as for every Window menu row, which has neither a
    // tab in its text nor a key.
    return command.key ? command.key : "";
}

}  // namespace kv
