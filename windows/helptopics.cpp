/*
 * Maps help topics to manual pages and titles, and ties menu commands, song window kinds, dialogs
 * and dialog controls to those topics. It also builds the rich text that "What's This?" help
 * shows. Each table is a constant array searched front to back, so the first matching row wins,
 * and a miss gives kTopicNone or nullptr. Addresses take the form "page#anchor": TopicAddress
 * builds them, AddressPage and AddressAnchor split them again, and MoreLink turns one into a "More
 * about this" link. The What's This builders escape all table and command text through Escaped
 * before putting it into markup.
 */
#include "windows/helptopics.h"

#include "document/viewtypes.h"
#include "transport/synccontrol.h"
#include "transport/transportcommands.h"
#include "windows/commandtable.h"

namespace kv {
namespace {

// Every help topic with its page file, its shown title and a last column that is 0 or 1.
// FindHelpTopic and FindHelpPage return pointers into this static array, so those pointers stay
// valid for the whole run. HelpTopics hands the rows out in exactly this order.
constexpr HelpTopicInfo kTopics[] = {
    {kTopicContents, "contents.html", "Contents", 0},
    {kTopicGettingStarted, "gettingstarted.html", "Getting started", 0},
    {kTopicMainWindow, "mainwindow.html", "The main window", 0},
    {kTopicToolbars, "toolbars.html", "Toolbars", 1},
    {kTopicFileMenu, "filemenu.html", "File menu", 1},
    {kTopicAutoSave, "autosave.html", "Automatic save", 1},
    {kTopicEditMenu, "editmenu.html", "Edit menu", 1},
    {kTopicTrackMenu, "trackmenu.html", "Track menu", 1},
    {kTopicSongMenu, "songmenu.html", "Song menu", 1},
    {kTopicTransportMenu, "transportmenu.html", "Transport menu", 1},
    {kTopicWindowMenu, "windowmenu.html", "Window menu", 1},
    {kTopicHelpMenu, "helpmenu.html", "Help menu", 1},
    {kTopicKeys, "keys.html", "Keys", 1},
    {kTopicSongWindows, "songwindows.html", "Song windows", 0},
    {kTopicTrackList, "tracklist.html", "Track list", 1},
    {kTopicSelectPatch, "selectpatch.html", "Select Patch", 1},
    {kTopicEventList, "eventlist.html", "Event list", 1},
    {kTopicEventDialogs, "eventdialogs.html", "Event dialogs", 1},
    {kTopicWaves, "waves.html", "Wave events", 1},
    {kTopicSongView, "songview.html", "Song view", 1},
    {kTopicPrinting, "printing.html", "Printing the score", 1},
    {kTopicPianoRoll, "pianoroll.html", "Piano roll", 1},
    {kTopicPreferences, "preferences.html", "Options Preferences", 0},
    {kTopicPatchNames, "patchnames.html", "Patch Names", 1},
    {kTopicSysEx, "sysex.html", "System exclusive librarian", 1},
    {kTopicTipOfTheDay, "tipoftheday.html", "Tip of the Day", 1},
    {kTopicAbout, "about.html", "About Kelvane Professional", 1},
    {kTopicMidiSetup, "midisetup.html", "MIDI set-up", 0},
    {kTopicSynchronisation, "synchronisation.html", "Synchronisation", 1},
    {kTopicRemoteControl, "remotecontrol.html", "Remote control", 1},
    {kTopicKvtool, "kvtool.html", "kvtool, the command-line companion", 0},
    {kTopicUsingHelp, "usinghelp.html", "Using help", 0},
    {kTopicIndex, "index.html", "Index", 0},
};

// Maps a menu or toolbar command id to the topic that explains it. CommandTopic scans the rows in
// order and gives kTopicNone for an id that is not listed. The note-length and snap rows reach the
// ids after kCmdNoteWhole and kCmdSnapWhole by adding 1 to 5 to those ids.
constexpr struct {
    // The command id that CommandTopic matches.
    int32_t command;
    // The topic that CommandWhatsThis links to for this command.
    int32_t topic;
} kCommandTopics[] = {
    {kCmdFileNew, kTopicFileMenu},
    {kCmdFileOpen, kTopicFileMenu},
    {kCmdFileSave, kTopicFileMenu},
    {kCmdFileSaveAs, kTopicFileMenu},
    {kCmdFileExportAudio, kTopicFileMenu},
    {kCmdFilePrint, kTopicPrinting},
    {kCmdFilePrintPreview, kTopicPrinting},
    {kCmdFilePageSetup, kTopicPrinting},
    {kCmdFilePrintTracks, kTopicPrinting},
    {kCmdAppExit, kTopicFileMenu},
    {kCmdEditUndo, kTopicEditMenu},
    {kCmdEditCut, kTopicEditMenu},
    {kCmdEditCopy, kTopicEditMenu},
    {kCmdEditPaste, kTopicEditMenu},
    {kCmdEditClear, kTopicEditMenu},
    {kCmdEditDelete, kTopicEditMenu},
    {kCmdNewTrack, kTopicEditMenu},
    {kCmdSolo, kTopicEditMenu},
    {kCmdMute, kTopicEditMenu},
    {kCmdEditSaveClipboard, kTopicEditMenu},
    {kCmdEditLoadClipboard, kTopicEditMenu},
    {kCmdEventEdit, kTopicEventList},
    {kCmdEventInsert, kTopicEventList},
    {kCmdEventSearch, kTopicEventList},
    {kCmdEventNext, kTopicEventList},
    {kCmdEventPrevious, kTopicEventList},
    {kCmdEventNextSelected, kTopicEventList},
    {kCmdEventPreviousSelected, kTopicEventList},
    {kCmdEventSlide, kTopicEventList},
    {kCmdEventChord, kTopicEventList},
    {kCmdEventArpeggio, kTopicEventList},
    {kCmdEventTieNotes, kTopicEventList},
    {kCmdSetFromTime, kTopicEventList},
    {kCmdSetToTime, kTopicEventList},
    {kCmdSelectTracks, kTopicEventList},
    {kCmdEventListProperties, kTopicEventList},
    {kCmdFileImportRol, kTopicSongMenu},
    {kCmdSongTimebase, kTopicSongMenu},
    {kCmdSongFitToTime, kTopicSongMenu},
    {kCmdWavePreparation, kTopicSongMenu},
    {kCmdAuthoringMark, kTopicSongMenu},
    {kCmdTrackAdjustments, kTopicTrackMenu},
    {kCmdTrackChange, kTopicTrackMenu},
    {kCmdTrackClearSection, kTopicTrackMenu},
    {kCmdTrackControllerFill, kTopicTrackMenu},
    {kCmdTrackControllerThin, kTopicTrackMenu},
    {kCmdTrackFilterChannel, kTopicTrackMenu},
    {kCmdTrackFilterEvents, kTopicTrackMenu},
    {kCmdTrackHumanize, kTopicTrackMenu},
    {kCmdTrackInformation, kTopicTrackMenu},
    {kCmdTrackMerge, kTopicTrackMenu},
    {kCmdTrackPatterns, kTopicTrackMenu},
    {kCmdTrackQuantize, kTopicTrackMenu},
    {kCmdTrackReplicate, kTopicTrackMenu},
    {kCmdTrackSelect, kTopicTrackMenu},
    {kCmdTrackSlide, kTopicTrackMenu},
    {kCmdTrackSplit, kTopicTrackMenu},
    {kCmdTrackSwing, kTopicTrackMenu},
    {kCmdTrackTransform, kTopicTrackMenu},
    {kCmdTrackTranspose, kTopicTrackMenu},
    {kCmdPreferences, kTopicPreferences},
    {kCmdPatchNames, kTopicPatchNames},
    {kCmdSysExLibrarian, kTopicSysEx},
    {kCmdSysExCustomize, kTopicSysEx},
    {kCmdEventImportSysEx, kTopicSysEx},
    {kCmdPlay, kTopicTransportMenu},
    {kCmdRecord, kTopicTransportMenu},
    {kCmdStop, kTopicTransportMenu},
    {kCmdPlayStop, kTopicTransportMenu},
    {kCmdRewind, kTopicTransportMenu},
    {kCmdFastForward, kTopicTransportMenu},
    {kCmdGoTo, kTopicTransportMenu},
    {kCmdJumpFrom, kTopicTransportMenu},
    {kCmdJumpTo, kTopicTransportMenu},
    {kCmdReset, kTopicTransportMenu},
    {kCmdMidiConfigure, kTopicMidiSetup},
    {kCmdMidiOptions, kTopicMidiSetup},
    {kCmdRemoteControl, kTopicRemoteControl},
    {kCmdRemoteSetup, kTopicRemoteControl},
    {kCmdAutoReset, kTopicTransportMenu},
    {kCmdAutoRewind, kTopicTransportMenu},
    {kCmdQuickPlay, kTopicTransportMenu},
    {kCmdPatchCache, kTopicTransportMenu},
    {kCmdThru, kTopicTransportMenu},
    {kCmdRecordFilter, kTopicTransportMenu},
    {kCmdInputRemap, kTopicTransportMenu},
    {kCmdMetronome, kTopicTransportMenu},
    {kCmdPunchIn, kTopicTransportMenu},
    {kCmdSyncInternal, kTopicSynchronisation},
    {kCmdSyncMidi, kTopicSynchronisation},
    {kCmdSyncSmpte, kTopicSynchronisation},
    {kCmdSyncSoftware, kTopicSynchronisation},
    {kCmdEventList, kTopicWindowMenu},
    {kCmdPianoRoll, kTopicWindowMenu},
    {kCmdScore, kTopicWindowMenu},
    {kCmdControllerView, kTopicWindowMenu},
    {kCmdDrumView, kTopicWindowMenu},
    {kCmdSongView, kTopicWindowMenu},
    {kCmdKeyboard, kTopicWindowMenu},
    {kCmdStepRecord, kTopicWindowMenu},
    {kCmdMixer, kTopicWindowMenu},
    {kCmdWindowCascade, kTopicWindowMenu},
    {kCmdWindowTile, kTopicWindowMenu},
    {kCmdWindowArrange, kTopicWindowMenu},
    {kCmdWindowCloseAll, kTopicWindowMenu},
    {kCmdSavePositions, kTopicWindowMenu},
    {kCmdRestorePositions, kTopicWindowMenu},
    {kCmdAlwaysSavePositions, kTopicWindowMenu},
    {kCmdHelpTopics, kTopicHelpMenu},
    {kCmdContextHelp, kTopicHelpMenu},
    {kCmdHelp, kTopicHelpMenu},
    {kCmdTipOfTheDay, kTopicTipOfTheDay},
    {kCmdAbout, kTopicAbout},
    {kCmdToolSelect, kTopicPianoRoll},
    {kCmdToolDraw, kTopicPianoRoll},
    {kCmdToolErase, kTopicPianoRoll},
    {kCmdNoteWhole, kTopicPianoRoll},
    {kCmdNoteWhole + 1, kTopicPianoRoll},
    {kCmdNoteWhole + 2, kTopicPianoRoll},
    {kCmdNoteWhole + 3, kTopicPianoRoll},
    {kCmdNoteWhole + 4, kTopicPianoRoll},
    {kCmdNoteWhole + 5, kTopicPianoRoll},
    {kCmdNoteSixtyFourth, kTopicPianoRoll},
    {kCmdNoteDotted, kTopicPianoRoll},
    {kCmdNoteTriplet, kTopicPianoRoll},
    {kCmdNoteNatural, kTopicPianoRoll},
    {kCmdNoteAccidental, kTopicPianoRoll},
    {kCmdSnap, kTopicPianoRoll},
    {kCmdSnapAuto, kTopicPianoRoll},
    {kCmdSnapWhole, kTopicPianoRoll},
    {kCmdSnapWhole + 1, kTopicPianoRoll},
    {kCmdSnapWhole + 2, kTopicPianoRoll},
    {kCmdSnapWhole + 3, kTopicPianoRoll},
    {kCmdSnapWhole + 4, kTopicPianoRoll},
    {kCmdSnapWhole + 5, kTopicPianoRoll},
    {kCmdSnapSixtyFourth, kTopicPianoRoll},
    {kCmdEditPasteHere, kTopicPianoRoll},
    {kCmdPianoRollProperties, kTopicPianoRoll},
};

// Every kind has its place on the song windows page; the track list, which
// exists, has a page of its own.
constexpr struct {
    // A song window kind, compared as a plain int against the document's view type constants.
    int viewType;
    // The topic ViewTypeTopic returns for that kind.
    int32_t topic;
} kViewTopics[] = {
    {kTrkList, kTopicTrackList},      {kEvtList, kTopicEventList},      {kPiano, kTopicPianoRoll},
    {kKeyboard, kTopicSongWindows},   {kSongView, kTopicSongView},      {kScore, kTopicSongWindows},
    {kStepRecord, kTopicSongWindows}, {kController, kTopicSongWindows}, {kMixer, kTopicSongWindows},
    {kDrumView, kTopicSongWindows},
};

// Dialog ids, each with the name that DialogTopicOf matches and the topic its help opens. A name
// is compared as a whole, case-sensitive string, so the "kv::" prefix must be written exactly as
// it appears. DialogTopic looks a row up by id, and DialogTopicOf looks it up by name.
constexpr DialogHelpInfo kDialogs[] = {
    {kDlgPreferences, "kv::PreferencesSheet", kTopicPreferences},
    {kDlgPatchNames, "kv::PatchNamesDialog", kTopicPatchNames},
    {kDlgTipOfTheDay, "kv::TipDialog", kTopicTipOfTheDay},
    {kDlgExportAudio, "kv::ExportAudioDialog", kTopicFileMenu},
    {kDlgSysExLibrarian, "kv::SysExLibrarianDialog", kTopicSysEx},
    {kDlgSysExCustomize, "kv::SysExCustomizeDialog", kTopicSysEx},
    {kDlgSysExImport, "kv::SysExImportDialog", kTopicSysEx},
    {kDlgPianoProperties, "kv::PianoPropertiesDialog", kTopicPianoRoll},
    {kDlgAbout, "AboutBox", kTopicAbout},
    {kDlgOpen, "openDialog", kTopicFileMenu},
    {kDlgSaveAs, "saveAsDialog", kTopicFileMenu},
    {kDlgHelpWindow, "HelpWindow", kTopicUsingHelp},
    {kDlgSelectPatch, "kv::SelectPatchDialog", kTopicSelectPatch},
    {kDlgSongTimebase, "kv::TimebaseDialog", kTopicSongMenu},
    {kDlgSongFitToTime, "kv::FitToTimeDialog", kTopicSongMenu},
    {kDlgWavePreparation, "kv::WavePrepDialog", kTopicSongMenu},
    {kDlgRolPatches, "kv::RolPatchDialog", kTopicSongMenu},
    {kDlgImportRol, "importRolDialog", kTopicSongMenu},
    {kDlgTrackQuantize, "kv::QuantizeDialog", kTopicTrackMenu},
    {kDlgTrackHumanize, "kv::HumanizeDialog", kTopicTrackMenu},
    {kDlgTrackSwing, "kv::SwingDialog", kTopicTrackMenu},
    {kDlgTrackTranspose, "kv::TransposeDialog", kTopicTrackMenu},
    {kDlgTrackTransform, "kv::TransformDialog", kTopicTrackMenu},
    {kDlgTrackSlide, "kv::SlideDialog", kTopicTrackMenu},
    {kDlgTrackChange, "kv::ChangeDialog", kTopicTrackMenu},
    {kDlgTrackAdjustments, "kv::AdjustmentsDialog", kTopicTrackMenu},
    {kDlgTrackSelect, "kv::SelectDialog", kTopicTrackMenu},
    {kDlgTrackFilterChannel, "kv::FilterChannelDialog", kTopicTrackMenu},
    {kDlgTrackFilterEvents, "kv::FilterEventsDialog", kTopicTrackMenu},
    {kDlgTrackControllerFill, "kv::FillDialog", kTopicTrackMenu},
    {kDlgTrackControllerThin, "kv::ThinDialog", kTopicTrackMenu},
    {kDlgTrackSplit, "kv::SplitDialog", kTopicTrackMenu},
    {kDlgTrackMerge, "kv::MergeDialog", kTopicTrackMenu},
    {kDlgTrackReplicate, "kv::ReplicateDialog", kTopicTrackMenu},
    {kDlgTrackClearSection, "kv::ClearSectionDialog", kTopicTrackMenu},
    {kDlgTrackInformation, "kv::InformationDialog", kTopicTrackMenu},
    {kDlgEvent, "kv::EventDialog", kTopicEventDialogs},
    {kDlgWaveEvent, "waveEvent", kTopicWaves},
    {kDlgEventKind, "kv::EventKindDialog", kTopicEventDialogs},
    {kDlgEventSlide, "kv::EventSlideDialog", kTopicEventDialogs},
    {kDlgEventArpeggio, "kv::ArpeggioDialog", kTopicEventDialogs},
    {kDlgEditGroup, "kv::EditGroupDialog", kTopicEventDialogs},
    {kDlgSelectTracks, "kv::SelectTracksDialog", kTopicEventList},
    {kDlgPageSetup, "kv::PageSetupDialog", kTopicPrinting},
    {kDlgPrintTracks, "kv::PrintTracksDialog", kTopicPrinting},
    {kDlgPreparingForPrint, "kv::PreparingDialog", kTopicPrinting},
    {kDlgEvtListProperties, "kv::EvtListPropertiesDialog", kTopicEventList},
    {kDlgPasteSelection, "kv::PasteSelectionDialog", kTopicEventList},
    {kDlgPunchIn, "kv::PunchInDialog", kTopicTransportMenu},
    {kDlgRecordFilter, "kv::RecordFilterDialog", kTopicTransportMenu},
    {kDlgMetronome, "kv::MetronomeDialog", kTopicTransportMenu},
    {kDlgInputRemap, "kv::InputRemapDialog", kTopicTransportMenu},
    {kDlgRecordResult, "kv::RecordResultDialog", kTopicTransportMenu},
    {kDlgMidiConfigure, "kv::MidiConfigureDialog", kTopicMidiSetup},
    {kDlgMidiOptions, "kv::MidiOptionsDialog", kTopicMidiSetup},
    {kDlgRemoteSetup, "kv::RemoteSetupDialog", kTopicRemoteControl},
    {kDlgRecordRemoteButton, "kv::RecordRemoteButtonDialog", kTopicRemoteControl},
};

// The scope of the main window's controls in kControls. ControlWhatsThis compares a scope with
// this text by content, not by pointer, to decide whether palette text gets kNotYet.
constexpr const char* kMain = kMainFrameClass;
// Must hold the same text as the preferences row in kDialogs; the same goes for kTips, and the
// Track menu names below match their kDialogs rows in the same way.
constexpr const char* kPrefs = "kv::PreferencesSheet";
constexpr const char* kTips = "kv::TipDialog";
// The Track menu's dialogs.
constexpr const char* kQuantize = "kv::QuantizeDialog";
// FindControlHelp compares scopes by content, so each of these names only has to equal the text
// the caller passes as scope.
constexpr const char* kHumanize = "kv::HumanizeDialog";
constexpr const char* kSwing = "kv::SwingDialog";
constexpr const char* kTranspose = "kv::TransposeDialog";
constexpr const char* kTransform = "kv::TransformDialog";
constexpr const char* kSlide = "kv::SlideDialog";
constexpr const char* kChange = "kv::ChangeDialog";
constexpr const char* kAdjust = "kv::AdjustmentsDialog";
constexpr const char* kSelect = "kv::SelectDialog";
constexpr const char* kFilterChannel = "kv::FilterChannelDialog";
constexpr const char* kFilterEvents = "kv::FilterEventsDialog";
constexpr const char* kFill = "kv::FillDialog";
constexpr const char* kThin = "kv::ThinDialog";
constexpr const char* kSplit = "kv::SplitDialog";
constexpr const char* kMerge = "kv::MergeDialog";
constexpr const char* kReplicate = "kv::ReplicateDialog";
constexpr const char* kClearSection = "kv::ClearSectionDialog";
// Appended to the help of every main-window control whose name starts with "palette". It begins
// with a blank so that it follows the control's sentence directly.
constexpr const char* kNotYet =
    " It works in the note editors and the score, which are not part of this version yet.";

// Help for single controls. Each row holds a scope, the control's name, a topic, an anchor on that
// topic's page (nullptr for the page's top) and the shown text. A name such as "region" appears
// under many scopes, so FindControlHelp needs both scope and name. Text in the form "Name: what it
// does" lets ControlWhatsThis set the name in bold.
constexpr ControlHelpInfo kControls[] = {
    {kMain, "selectTrack", kTopicToolbars, "selecttrack",
     "Select Track: chooses the current track. Each entry shows a track's number and name; the last entry is "
     "the next, empty track."},
    {kMain, "fromField", kTopicToolbars, "fromto",
     "From: where the section that edit and track commands work on starts, in the song's time format. Type a "
     "time, or click the arrows to step it."},
    {kMain, "toField", kTopicToolbars, "fromto",
     "To: where the section that edit and track commands work on ends, in the song's time format."},
    {kMain, "nowField", kTopicToolbars, "position",
     "Play position: where play starts. While the song plays it follows the music. Type a time and press "
     "Enter to go there."},
    {kMain, "tempoField", kTopicToolbars, "tempo",
     "Tempo: the tempo at the play position, in beats per minute (8 to 350)."},
    {kMain, "actionSyncInternal", kTopicSynchronisation, "sources",
     "Internal: the song plays on the program's own clock, and can send MIDI clock to other devices."},
    {kMain, "actionSyncMidi", kTopicSynchronisation, "sources",
     "MIDI: follow the MIDI clock of another device, starting at its Start or Continue."},
    {kMain, "actionSyncSmpte", kTopicSynchronisation, "sources",
     "SMPTE: follow MIDI time code, starting when the code reaches the song's SMPTE offset."},
    {kMain, "actionSyncSoftware", kTopicSynchronisation, "sources",
     "Software: follow another program on this computer, which connects to the program and starts, "
     "locates and stops the song (a JACK transport master through kvtool sync-partner --jack)."},
    {kMain, "timePane", kTopicMainWindow, "statusbar",
     "The play position as hours, minutes, seconds and hundredths."},
    {kMain, "progressPane", kTopicMainWindow, "statusbar",
     "How far a long operation, such as loading a song, has got."},
    {kMain, "timeSigPane", kTopicMainWindow, "statusbar", "The time signature at the play position."},
    {kMain, "mdiArea", kTopicSongWindows, nullptr, "The window area, where the song windows open."},
    {kMain, "paletteSelect", kTopicToolbars, "palette", "Select: pick notes and events with the mouse."},
    {kMain, "paletteErase", kTopicToolbars, "palette", "Erase: remove the notes and events clicked."},
    {kMain, "paletteDraw", kTopicToolbars, "palette",
     "Draw: add notes and controller values with the mouse."},
    {kMain, "paletteStraightLine", kTopicToolbars, "palette",
     "Straight Line: draw controller values along a straight line."},
    {kMain, "paletteLyrics", kTopicToolbars, "palette", "Lyrics: type lyrics under the notes of the score."},
    {kMain, "paletteChord", kTopicToolbars, "palette", "Chord: type chord names above the staff."},
    {kMain, "paletteStepRecord", kTopicToolbars, "palette", "Step Record: enter notes one step at a time."},
    {kMain, "paletteWhole", kTopicToolbars, "palette", "Whole note: the length of the notes you enter."},
    {kMain, "paletteHalf", kTopicToolbars, "palette", "Half note: the length of the notes you enter."},
    {kMain, "paletteQuarter", kTopicToolbars, "palette", "Quarter note: the length of the notes you enter."},
    {kMain, "paletteEighth", kTopicToolbars, "palette", "Eighth note: the length of the notes you enter."},
    {kMain, "paletteSixteenth", kTopicToolbars, "palette",
     "Sixteenth note: the length of the notes you enter."},
    {kMain, "paletteThirtysecond", kTopicToolbars, "palette",
     "Thirty-second note: the length of the notes you enter."},
    {kMain, "paletteSixtyfourth", kTopicToolbars, "palette",
     "Sixty-fourth note: the length of the notes you enter."},
    {kMain, "paletteDotted", kTopicToolbars, "palette", "Dotted: notes you enter are half as long again."},
    {kMain, "paletteTriplet", kTopicToolbars, "palette",
     "Triplet: notes you enter take two thirds of their length."},
    {kMain, "paletteNatural", kTopicToolbars, "palette",
     "Natural: notes you enter in the score are naturals."},
    {kMain, "paletteAccidental", kTopicToolbars, "palette",
     "Accidental: notes you enter in the score take the key's sharps or flats."},
    {kPrefs, "warnFile", kTopicPreferences, "warnings",
     "Warn when a song you open or save is not a correct Standard MIDI File."},
    {kPrefs, "warnSysEx", kTopicPreferences, "warnings", "Warn when a song holds system exclusive events."},
    {kPrefs, "warnKV", kTopicPreferences, "warnings",
     "Warn when a song you save holds records of this program that other programs will not understand."},
    {kPrefs, "warnCache", kTopicPreferences, "warnings",
     "Warn when the patches of a song cannot be cached in the MIDI devices."},
    {kPrefs, "rolPitchWheel", kTopicPreferences, "rol", "Convert the pitch bends of ROL files you import."},
    {kPrefs, "rolSavePatches", kTopicPreferences, "rol",
     "Keep the patch assignments of ROL files you import."},
    {kPrefs, "patchesFrom0", kTopicPreferences, "general", "Patch numbers are shown from 0 to 127."},
    {kPrefs, "patchesFrom1", kTopicPreferences, "general", "Patch numbers are shown from 1 to 128."},
    {kPrefs, "middleC", kTopicPreferences, "general",
     "The octave number of middle C (key 60) in note names, from 3 to 6."},
    {kPrefs, "timeFormat", kTopicPreferences, "general",
     "How times are shown and typed: beats and ticks, or measures, beats and ticks counted from 0 or 1."},
    {kPrefs, "cutOffWave", kTopicPreferences, "general",
     "Stop a wave that is still playing when the next one is due."},
    {kPrefs, "autoSaveMinutes", kTopicPreferences, "autosave",
     "How many minutes after a change the song is saved to the automatic save file."},
    {kPrefs, "autoSaveFile", kTopicPreferences, "autosave", "The file the automatic save writes."},
    {kPrefs, "browse", kTopicPreferences, "autosave", "Choose the automatic save file."},
    {kPrefs, "autoSaveOn", kTopicPreferences, "autosave",
     "Save the song to the automatic save file after changes."},
    {kTips, "tipText", kTopicTipOfTheDay, nullptr, "A tip on using the program."},
    {"HelpWindow", "helpSearch", kTopicUsingHelp, "search",
     "Find: type words to list the pages of the manual that hold all of them; Enter opens the first."},
    {"HelpWindow", "helpTopics", kTopicUsingHelp, "contents",
     "The manual's contents, or the pages a search found. Click one to read it."},
    {"HelpWindow", "helpBrowser", kTopicUsingHelp, nullptr,
     "The page being read. Click a link to follow it."},
    {kTips, "nextTip", kTopicTipOfTheDay, nullptr, "Show the next tip."},
    {kQuantize, "noteValue", kTopicTrackMenu, "quantize",
     "Quantize to: the grid's interval as a note value. Choosing one puts its length in the ticks field."},
    {kQuantize, "ticks", kTopicTrackMenu, "quantize",
     "Ticks: the grid's interval in ticks, 2 to four quarter notes. The note value of that length shows "
     "beside it."},
    {kQuantize, "accuracy", kTopicTrackMenu, "quantize",
     "Accuracy: how far events move towards the grid, 1 to 100 percent; 100 puts them on it."},
    {kQuantize, "lengthsUnaffected", kTopicTrackMenu, "quantize",
     "Unaffected: the lengths of the notes stay as they are."},
    {kQuantize, "lengthsAligned", kTopicTrackMenu, "quantize",
     "Aligned: note lengths are pulled, by the same accuracy, towards one tick less than a whole number of "
     "intervals."},
    {kQuantize, "lengthsEqual", kTopicTrackMenu, "quantize",
     "Equal to Time Interval: every note becomes one tick shorter than the interval."},
    {kQuantize, "region", kTopicTrackMenu, "region",
     "Region: which events change: the entire tracks, those between the From and To times, or the selected "
     "ones."},
    {kHumanize, "startTime", kTopicTrackMenu, "humanize",
     "Start Time: the most an event's time may move either way, in ticks, up to a quarter note."},
    {kHumanize, "velocity", kTopicTrackMenu, "humanize",
     "Velocity: the most a note's velocity may change either way, 0 to 127."},
    {kHumanize, "length", kTopicTrackMenu, "humanize",
     "Note Length: the most a note's length may change either way, in ticks, up to a quarter note."},
    {kHumanize, "region", kTopicTrackMenu, "region",
     "Region: which events change: the entire tracks, those between the From and To times, or the selected "
     "ones."},
    {kSwing, "percent", kTopicTrackMenu, "swing",
     "Swing Percentage: where the middle of each interval goes, 25 to 75 percent; 50 changes nothing."},
    {kSwing, "noteValue", kTopicTrackMenu, "swing",
     "Based on: the interval as a note value. Choosing one puts its length in the ticks field."},
    {kSwing, "ticks", kTopicTrackMenu, "swing", "Ticks: the interval in ticks, 1 to four quarter notes."},
    {kSwing, "durations", kTopicTrackMenu, "swing",
     "Swing Note Durations: the ends of the notes swing too, so their lengths change with them."},
    {kSwing, "region", kTopicTrackMenu, "region",
     "Region: which events change: the entire tracks, those between the From and To times, or the selected "
     "ones."},
    {kTranspose, "bySemitones", kTopicTrackMenu, "transpose",
     "Number of Semitones: move every note by a number of semitones."},
    {kTranspose, "semitones", kTopicTrackMenu, "transpose",
     "Semitones: how far the notes move, -127 to 127."},
    {kTranspose, "inKey", kTopicTrackMenu, "transpose",
     "In Key: move every note by steps of the scale of a key."},
    {kTranspose, "key", kTopicTrackMenu, "transpose",
     "Song Key: the key whose scale the notes move in. It starts as the song's key."},
    {kTranspose, "tones", kTopicTrackMenu, "transpose",
     "Number of Tones: how many steps of the scale the notes move, -80 to 80; 7 make an octave."},
    {kTranspose, "region", kTopicTrackMenu, "region",
     "Region: which events change: the entire tracks, those between the From and To times, or the selected "
     "ones."},
    {kTransform, "what", kTopicTrackMenu, "transform", "Transform: the kind of value that changes."},
    {kTransform, "controller", kTopicTrackMenu, "transform",
     "Controller: whose values change, for controller changes only."},
    {kTransform, "add", kTopicTrackMenu, "transform",
     "Adding/Subtracting: added to the value before it is multiplied and divided."},
    {kTransform, "multiply", kTopicTrackMenu, "transform", "Multiplying by: the factor, -9999 to 9999."},
    {kTransform, "divide", kTopicTrackMenu, "transform", "Dividing by: the divisor, 1 to 9999."},
    {kTransform, "finalAdd", kTopicTrackMenu, "transform",
     "finally Add/Subtract: added after the multiplying and dividing."},
    {kTransform, "region", kTopicTrackMenu, "region",
     "Region: which events change: the entire tracks, those between the From and To times, or the selected "
     "ones."},
    {kSlide, "slideFrom", kTopicTrackMenu, "slide",
     "Slide Events Starting at: the first time whose events move."},
    {kSlide, "slideTo", kTopicTrackMenu, "slide",
     "Slide to New Time: where the events at the first time go; later ones keep their distance."},
    {kChange, "what", kTopicTrackMenu, "change",
     "Change: the kind of value replaced: a channel, a note, a controller, a patch, an event type or a text "
     "type."},
    {kChange, "oldValue", kTopicTrackMenu, "change", "Original Value: the value to replace."},
    {kChange, "oldEntry", kTopicTrackMenu, "change",
     "Original Value: the value to replace, chosen from its list."},
    {kChange, "newValue", kTopicTrackMenu, "change", "New Value: the value put in its place."},
    {kChange, "newEntry", kTopicTrackMenu, "change",
     "New Value: the value put in its place, chosen from its list."},
    {kChange, "extra", kTopicTrackMenu, "change",
     "Key or controller: what events of the new type need, a key or a controller number."},
    {kChange, "region", kTopicTrackMenu, "region",
     "Region: which events change: the entire tracks, those between the From and To times, or the selected "
     "ones."},
    {kAdjust, "velocity", kTopicTrackMenu, "adjustments",
     "Velocity Adjust by: added to every note's velocity as the track plays, -127 to 127."},
    {kAdjust, "transpose", kTopicTrackMenu, "adjustments",
     "Semitones to Transpose: added to every note's key as the track plays, -127 to 127."},
    {kAdjust, "delay", kTopicTrackMenu, "adjustments",
     "Initial Delay Time: how long the track waits before it plays, a length in beats and ticks."},
    {kAdjust, "loops", kTopicTrackMenu, "adjustments",
     "Number of Loops: how many times the track plays, 1 to 999."},
    {kAdjust, "permanent", kTopicTrackMenu, "adjustments",
     "Make changes Permanent: write the adjustments into the events instead, then set them back."},
    {kSelect, "kind", kTopicTrackMenu, "select", "Event Type: the kind of event to select."},
    {kSelect, "timeFrom", kTopicTrackMenu, "select", "Time Range: the first time an event may have."},
    {kSelect, "timeTo", kTopicTrackMenu, "select", "Time Range: the last time an event may have."},
    {kSelect, "channelFrom", kTopicTrackMenu, "select", "Channel Range: the lowest channel, 1 to 16."},
    {kSelect, "channelTo", kTopicTrackMenu, "select", "Channel Range: the highest channel, 1 to 16."},
    {kSelect, "valueFrom", kTopicTrackMenu, "select",
     "Value range: the lowest note, controller, tempo, patch, pressure or bend of the kind."},
    {kSelect, "valueTo", kTopicTrackMenu, "select", "Value range: the highest value of the kind."},
    {kSelect, "secondFrom", kTopicTrackMenu, "select",
     "Second range: the lowest velocity, pressure or controller value."},
    {kSelect, "secondTo", kTopicTrackMenu, "select",
     "Second range: the highest velocity, pressure or controller value."},
    {kSelect, "lengthFrom", kTopicTrackMenu, "select", "Note Length: the shortest note, in ticks."},
    {kSelect, "lengthTo", kTopicTrackMenu, "select", "Note Length: the longest note, in ticks."},
    {kSelect, "signature", kTopicTrackMenu, "select",
     "Time Signature: only events in measures of this signature, at the times below."},
    {kSelect, "portionFrom", kTopicTrackMenu, "select",
     "Time From: the first tick of each measure; past To, the portion runs over the bar line."},
    {kSelect, "portionTo", kTopicTrackMenu, "select", "To: the last tick of each measure."},
    {kSelect, "add", kTopicTrackMenu, "select",
     "Add to existing selections: keep what is selected and add to it; Apply turns it on."},
    {kSelect, "apply", kTopicTrackMenu, "select", "Apply: select the events that match, and stay open."},
    {kSelect, "done", kTopicTrackMenu, "select", "Done: close the dialog."},
    {kFilterChannel, "channelFrom", kTopicTrackMenu, "filterchannel",
     "Delete all events on channel: the first channel whose events go."},
    {kFilterChannel, "channelTo", kTopicTrackMenu, "filterchannel",
     "Through to channel: the last channel whose events go."},
    {kFilterChannel, "region", kTopicTrackMenu, "region",
     "Region: which events may go: the entire tracks, those between the From and To times, or the selected "
     "ones."},
    {kFilterEvents, "key", kTopicTrackMenu, "filterevents",
     "Key: only key pressure of this key goes; blank for any key."},
    {kFilterEvents, "controller", kTopicTrackMenu, "filterevents",
     "Controller: only this controller goes; blank for any controller."},
    {kFilterEvents, "region", kTopicTrackMenu, "region",
     "Region: which events may go: the entire tracks, those between the From and To times, or the selected "
     "ones."},
    {kFill, "kind", kTopicTrackMenu, "fill", "Fill Event: the kind of value the ramp is made of."},
    {kFill, "channel", kTopicTrackMenu, "fill", "Channel: the channel of the ramp's events."},
    {kFill, "number", kTopicTrackMenu, "fill", "Number: the key or controller of the ramp's events."},
    {kFill, "startTime", kTopicTrackMenu, "fill", "Starting Time: where the ramp begins."},
    {kFill, "startValue", kTopicTrackMenu, "fill", "Value: the ramp's value at its start."},
    {kFill, "endTime", kTopicTrackMenu, "fill", "Ending Time: where the ramp ends."},
    {kFill, "endValue", kTopicTrackMenu, "fill", "Value: the ramp's value at its end."},
    {kFill, "maximum", kTopicTrackMenu, "fill",
     "Maximum Number of Events To Insert: the most steps the ramp takes; blank for no limit."},
    {kThin, "kind", kTopicTrackMenu, "thin", "Event: the kind of value to thin out."},
    {kThin, "channel", kTopicTrackMenu, "thin", "Channel: the channel of the events to thin."},
    {kThin, "number", kTopicTrackMenu, "thin", "Number: the key or controller of the events to thin."},
    {kThin, "perQuarter", kTopicTrackMenu, "thin",
     "# per Quarter Note: how many events a quarter note keeps at most."},
    {kThin, "region", kTopicTrackMenu, "region",
     "Region: which events are thinned: the entire tracks, those between the From and To times, or the "
     "selected ones."},
    {kSplit, "mode0", kTopicTrackMenu, "split", "Channel: a new track for each channel."},
    {kSplit, "mode1", kTopicTrackMenu, "split", "Event Type: a new track for each kind of event."},
    {kSplit, "mode2", kTopicTrackMenu, "split", "Individual Note: a new track for each key."},
    {kSplit, "mode3", kTopicTrackMenu, "split", "At Note: the keys below this one go to a new track."},
    {kSplit, "key", kTopicTrackMenu, "split", "At Note: the first key that stays, a note name or number."},
    {kMerge, "tracks", kTopicTrackMenu, "merge", "Merge Tracks: the tracks whose events are merged."},
    {kMerge, "into", kTopicTrackMenu, "merge", "Into Track: the track that takes them, or a new track."},
    {kMerge, "deleteSources", kTopicTrackMenu, "merge",
     "Delete Source Tracks: the merged tracks go afterwards."},
    {kReplicate, "from", kTopicTrackMenu, "replicate", "From: the first time of the section to copy."},
    {kReplicate, "to", kTopicTrackMenu, "replicate", "To: the last time of the section to copy."},
    {kReplicate, "start", kTopicTrackMenu, "replicate", "Starting Time: where the first copy goes."},
    {kReplicate, "copies", kTopicTrackMenu, "replicate", "# of Copies: how many copies, 1 to 99."},
    {kClearSection, "from", kTopicTrackMenu, "clearsection", "From: the first time whose events go."},
    {kClearSection, "to", kTopicTrackMenu, "clearsection", "To: the last time whose events go."},
};

// Text as rich text shows it literally.
std::string Escaped(std::string_view text)
{
    // Built one input character at a time, so the "&" inside a produced entity is never escaped
    // again. For example, "a<b & c" becomes "a&lt;b &amp; c".
    std::string out;
    // Works on single bytes, so the bytes of a multi-byte UTF-8 character pass through unchanged;
    // none of them equals the four replaced characters.
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            // The double quote has to be escaped because MoreLink puts escaped text inside a
            // double-quoted href attribute. The single quote is left as it is.
            case '"':
                out += "&quot;";
                break;
            // Every other byte, including newlines and tabs, is copied as it stands.
            default:
                out += c;
        }
    }
    return out;
}

// An empty address gives an empty string, so an unknown topic adds no link. For example,
// "keys.html#a" gives a paragraph that links to it with the words "More about this".
std::string MoreLink(const std::string& address)
{
    return address.empty() ? std::string()
                           : "<p><a href=\"" + Escaped(address) + "\">More about this</a></p>";
}

}  // namespace

// The span views the static table, so it never dangles. Its order is the order of the rows in
// kTopics.
std::span<const HelpTopicInfo> HelpTopics()
{
    return kTopics;
}

// A linear scan over a few dozen rows that returns the first row with that topic id, or nullptr if
// none has it.
const HelpTopicInfo* FindHelpTopic(int32_t topic)
{
    for (const HelpTopicInfo& t : kTopics)
        if (t.topic == topic)
            return &t;
    return nullptr;
}

// Compares the whole string with each page name, case-sensitively, so an address with "#anchor"
// matches nothing. Pass it through AddressPage first.
const HelpTopicInfo* FindHelpPage(std::string_view page)
{
    for (const HelpTopicInfo& t : kTopics)
        if (page == t.page)
            return &t;
    return nullptr;
}

// kTopicNone for a command with no row. With a repeated id, only the first row would count.
int32_t CommandTopic(int32_t command)
{
    for (const auto& c : kCommandTopics)
        if (c.command == command)
            return c.topic;
    return kTopicNone;
}

// Window kinds missing from kViewTopics give kTopicNone.
int32_t ViewTypeTopic(int viewType)
{
    for (const auto& v : kViewTopics)
        if (v.viewType == viewType)
            return v.topic;
    return kTopicNone;
}

// Lets callers walk every dialog row in table order, for example to check names or topics.
std::span<const DialogHelpInfo> HelpDialogs()
{
    return kDialogs;
}

// Looks the dialog up by its id alone. The name column plays no part here.
int32_t DialogTopic(int32_t dialog)
{
    for (const DialogHelpInfo& d : kDialogs)
        if (d.dialog == dialog)
            return d.topic;
    return kTopicNone;
}

// The object name is tried before the class name, so a dialog whose object name is listed takes
// that row's topic whatever its class. For example, ("openDialog", any class) gives
// kTopicFileMenu, while ("", "kv::SwingDialog") skips the empty name and finds kTopicTrackMenu
// through the class.
int32_t DialogTopicOf(std::string_view objectName, std::string_view className)
{
    // The initializer list holds only the two views, not copies of the text, so the loop costs
    // nothing beyond the scan.
    for (const std::string_view name : {objectName, className}) {
        // An empty name is skipped rather than compared with the table.
        if (name.empty())
            continue;
        for (const DialogHelpInfo& d : kDialogs)
            if (name == d.name)
                return d.topic;
    }
    // Neither name matched any row.
    return kTopicNone;
}

// The span covers the whole static control table in its written order.
std::span<const ControlHelpInfo> ControlHelp()
{
    return kControls;
}

// Both strings must match a row. ("kv::SwingDialog", "ticks") finds the swing row, not the
// quantize row of the same name. Returns a pointer into the static table, or nullptr.
const ControlHelpInfo* FindControlHelp(std::string_view scope, std::string_view name)
{
    for (const ControlHelpInfo& c : kControls)
        if (scope == c.scope && name == c.name)
            return &c;
    return nullptr;
}

// Builds "page" or "page#anchor" from a topic. For example, kTopicToolbars with "tempo" gives
// "toolbars.html#tempo". An unknown topic gives an empty string, which MoreLink turns into no link
// at all. Nothing is escaped here; MoreLink escapes the whole address.
std::string TopicAddress(int32_t topic, std::string_view anchor)
{
    const HelpTopicInfo* info = FindHelpTopic(topic);
    if (info == nullptr)
        return {};
    std::string address = info->page;
    // An empty anchor leaves the bare page name, with no trailing '#'.
    if (!anchor.empty())
        address.append("#").append(anchor);
    return address;
}

std::string_view AddressPage(std::string_view address)
{
    // With no '#', find returns npos and substr keeps the whole string. "keys.html#a" gives
    // "keys.html". The result views the caller's text, so that text must outlive it.
    return address.substr(0, address.find('#'));
}

std::string_view AddressAnchor(std::string_view address)
{
    // Only the first '#' splits the address; any later one stays in the anchor.
    const size_t hash = address.find('#');
    // Both "keys.html" and "keys.html#" give an empty anchor. "a.html#x#y" gives "x#y".
    return hash == std::string_view::npos ? std::string_view() : address.substr(hash + 1);
}

// Help for a menu command: the bold label, the shown key in brackets if there is one, then the
// prompt as a sentence and a link to the command's topic, anchored at the command's name.
std::string CommandWhatsThis(const CommandInfo& command)
{
    // The menu text is used when there is one; otherwise the prompt serves as the title.
    std::string title = command.text ? command.text : command.prompt;
    // Drops whatever follows a tab along with the tab itself. A title without a tab is kept whole
    // because find returns npos.
    title = title.substr(0, title.find('\t'));
    // Removes the '&' mnemonic marks, so "&Save\tCtrl+S" ends up as "Save".
    std::erase(title, '&');
    std::string text = "<b>" + Escaped(title) + "</b>";
    // An empty key means CommandShownKey has nothing to show, and no brackets are added.
    const std::string key = CommandShownKey(command);
    if (!key.empty())
        text += " (" + Escaped(key) + ")";
    // The prompt gets its own paragraph only when there is also menu text. Without menu text, the
    // prompt is already the title and would otherwise appear twice. A full stop is added after it.
    if (command.text && command.prompt)
        text += "<p>" + Escaped(command.prompt) + ".</p>";
    // The anchor is the command's name, so the link points into its topic's page. A command with
    // no row in kCommandTopics gets kTopicNone and therefore no link.
    return text + MoreLink(TopicAddress(CommandTopic(command.id), command.name));
}

// Help for one control: its text as a paragraph, with the part before ": " in bold, followed by a
// link to its topic and anchor.
std::string ControlWhatsThis(const ControlHelpInfo& control)
{
    const std::string_view text = control.text;
    // Only the first ": " counts, so any later colons stay in the body.
    const size_t colon = text.find(": ");
    // "Name: what it does" shows the name in bold.
    std::string shown =
        colon == std::string_view::npos || colon > 24
            ? Escaped(text)
            : "<b>" + Escaped(text.substr(0, colon)) + "</b><br>" + Escaped(text.substr(colon + 2));
    // Both sides are compared as string_view contents, so a scope pointer that is not kMain but
    // holds the same text also qualifies.
    if (std::string_view(control.scope) == kMain && std::string_view(control.name).starts_with("palette"))
        shown += Escaped(kNotYet);
    // A null anchor becomes "", and TopicAddress then gives the bare page name.
    return "<p>" + shown + "</p>" +
           MoreLink(TopicAddress(control.topic, control.anchor ? control.anchor : ""));
}

// Help for a dialog as a whole: the topic's title in bold and a link to the top of its page. An
// unknown topic gives an empty string, not even a title, so callers can treat empty as "no help".
std::string DialogWhatsThis(int32_t topic)
{
    const HelpTopicInfo* info = FindHelpTopic(topic);
    if (info == nullptr)
        return {};
    // No anchor is passed, so the link opens the page from its start.
    return "<b>" + Escaped(info->title) + "</b>" + MoreLink(TopicAddress(topic));
}

}  // namespace kv
