#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "trackops/songmenuids.h"
#include "trackops/trackmenuids.h"

namespace kv {

// The program's command ids beside the transport's (transport/transportcommands.h),
// the Track menu's (trackops/trackmenuids.h) and the Song menu's (trackops/songmenuids.h).
// The file, edit and help commands keep the numbers the platform's framework
// conventionally gives them; the program's own start at 32900.
enum ProgramCommand : int32_t {
    kCmdFileNew = 57600,
    kCmdFileOpen = 57601,
    kCmdFileSave = 57603,
    kCmdFileSaveAs = 57604,
    kCmdFilePageSetup = 57605,
    kCmdFilePrint = 57607,
    kCmdFilePrintPreview = 57609,
    kCmdAppExit = 57665,
    kCmdEditUndo = 57643,
    kCmdEditCut = 57635,
    kCmdEditCopy = 57634,
    kCmdEditPaste = 57637,
    kCmdEditClear = 57632,
    kCmdWindowArrange = 57649,
    kCmdWindowCascade = 57650,
    kCmdWindowTile = 57651,
    kCmdHelpTopics = 57667,
    kCmdContextHelp = 57670,
    kCmdHelp = 57671,  // F1: the active window's topic
    kCmdAbout = 57664,
    kCmdPreferences = 32900,
    kCmdPatchNames = 32901,
    kCmdTipOfTheDay = 32902,
    kCmdSavePositions = 32903,
    kCmdRestorePositions = 32904,
    kCmdAlwaysSavePositions = 32905,
    kCmdEventList = 32910,
    kCmdPianoRoll = 32911,
    kCmdScore = 32912,
    kCmdControllerView = 32913,
    kCmdDrumView = 32914,
    kCmdSongView = 32915,
    kCmdKeyboard = 32916,
    kCmdStepRecord = 32917,
    kCmdMixer = 32918,
    kCmdWindowCloseAll = 32919,
    // Taken by the windows that offer them, whose rows join the table with
    // them; the active window's context decides whether they are enabled.
    kCmdEditDelete = 32920,
    kCmdMute = 32921,
    kCmdSolo = 32922,
    kCmdNewTrack = 32923,
    kCmdEditSaveClipboard = 32924,
    kCmdEditLoadClipboard = 32925,
    kCmdFileExportAudio = 32926,
    // The system exclusive librarian and the import of dump files.
    kCmdSysExLibrarian = 32927,
    kCmdSysExCustomize = 32928,
    kCmdEventImportSysEx = 32929,
    // The Event menu of the event windows, on their track sets.
    kCmdEventEdit = 32970,
    kCmdEventInsert = 32971,
    kCmdEventSearch = 32972,
    kCmdEventNext = 32973,
    kCmdEventPrevious = 32974,
    kCmdEventNextSelected = 32975,
    kCmdEventPreviousSelected = 32976,
    kCmdEventSlide = 32977,
    kCmdEventChord = 32978,
    kCmdEventArpeggio = 32979,
    kCmdEventTieNotes = 32980,
    kCmdSetFromTime = 32981,
    kCmdSetToTime = 32982,
    kCmdSelectTracks = 32983,
    kCmdEventListProperties = 32984,
    // The tracks the score prints, and their clefs.
    kCmdFilePrintTracks = 32985,
    // The MIDI set-up: devices, options and remote control.
    kCmdRemoteControl = 32809,
    kCmdRemoteSetup = 32810,
    kCmdMidiOptions = 32811,
    kCmdMidiConfigure = 32812,
    // The Notes menu: the note editors' tools and note entry, also on the
    // palette and in the editors' context menus. Note values and snap
    // intervals run whole (0) to sixty-fourth (6) in order.
    kCmdToolSelect = 33200,
    kCmdToolDraw = 33201,
    kCmdToolErase = 33202,
    kCmdNoteWhole = 33203,
    kCmdNoteSixtyFourth = 33209,
    kCmdNoteDotted = 33210,
    kCmdNoteTriplet = 33211,
    kCmdNoteNatural = 33212,
    kCmdNoteAccidental = 33213,
    kCmdSnap = 33214,
    kCmdSnapAuto = 33215,
    kCmdSnapWhole = 33216,
    kCmdSnapSixtyFourth = 33222,
    kCmdEditPasteHere = 33223,
    kCmdPianoRollProperties = 33224,
};

// One program command. Rows come in menu order; a row whose menu is null has
// no menu item (its key still works in the window). The text keeps its '&'
// mnemonic and may show a key after '\t' that another command carries for it
// (Play shows Space, which Play/Stop carries). Whether a command is enabled
// or checked, and what it does, is up to the handler that takes it
// (windows/commandrouter.h); a command no handler takes is disabled.
struct CommandInfo {
    int32_t id;
    const char* menu;  // the menu's own text ("&File"); null: no menu item
    const char* text;  // the item's text with its mnemonic
    const char* key;   // the key the command carries, as Qt's portable key text; null: none
    bool checkable;
    bool separatorBefore;  // a separator above the item in its menu
    const char* name;      // the action's object name
    const char* icon;      // toolbar picture: a name of the icon table (windows/icons.h)
    const char* prompt;    // the status bar's text while the item is highlighted
};

// Every command of the main window, in menu order.
std::span<const CommandInfo> CommandTable();
const CommandInfo* FindCommand(int32_t id);

// "Transport/&Play" for Play (the menu's name, the item's text); empty for a command without a menu item.
std::string CommandMenuPath(const CommandInfo& command);
// The key a user reads for the command: the one its text shows, else the one
// it carries; empty when none.
std::string CommandShownKey(const CommandInfo& command);

}  // namespace kv
