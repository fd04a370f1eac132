#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kv {

struct CommandInfo;

// The manual's topics. Each is one page of the share folder's "help/"; the
// numbers are what the Help menu, F1, the dialogs' Help buttons and the
// context help open.
enum HelpTopic : int32_t {
    kTopicNone = 0,
    kTopicContents = 1,
    kTopicIndex = 2,
    kTopicUsingHelp = 3,
    kTopicGettingStarted = 10,
    kTopicMainWindow = 20,
    kTopicToolbars = 21,
    kTopicFileMenu = 22,
    kTopicAutoSave = 23,
    kTopicEditMenu = 24,
    kTopicTrackMenu = 29,
    kTopicSongMenu = 35,
    kTopicTransportMenu = 25,
    kTopicWindowMenu = 26,
    kTopicHelpMenu = 27,
    kTopicKeys = 28,
    kTopicSongWindows = 30,
    kTopicTrackList = 31,
    kTopicSelectPatch = 32,
    kTopicEventList = 33,
    kTopicEventDialogs = 34,
    kTopicSongView = 36,
    kTopicPrinting = 38,
    kTopicPianoRoll = 37,
    kTopicPreferences = 40,
    kTopicPatchNames = 41,
    kTopicTipOfTheDay = 42,
    kTopicAbout = 43,
    kTopicSysEx = 44,
    kTopicWaves = 45,
    kTopicMidiSetup = 50,
    kTopicSynchronisation = 51,
    kTopicRemoteControl = 52,
    kTopicKvtool = 60,
};

struct HelpTopicInfo {
    int32_t topic;
    const char* page;   // the page's file in help/
    const char* title;  // as the contents list shows it
    int level;          // 0 for a chapter, 1 for a topic under the chapter before it
};

// Every topic, in the order of the contents.
std::span<const HelpTopicInfo> HelpTopics();
const HelpTopicInfo* FindHelpTopic(int32_t topic);
// The topic whose page is this file ("filemenu.html"); null for none.
const HelpTopicInfo* FindHelpPage(std::string_view page);

// The topic that explains a command; its page has an anchor named after the
// command's action ("actionPlay"). kTopicNone for a command without one.
int32_t CommandTopic(int32_t command);
// The topic of a kind of song window (document/viewtypes.h), for F1 while
// one is active; kTopicNone for none.
int32_t ViewTypeTopic(int viewType);

// The dialogs and their topics. A dialog is known by its object name or, when
// it has none of its own, its class name with namespace ("kv::TipDialog").
enum HelpDialog : int32_t {
    kDlgPreferences = 1,
    kDlgPatchNames = 2,
    kDlgTipOfTheDay = 3,
    kDlgAbout = 4,
    kDlgOpen = 5,
    kDlgSaveAs = 6,
    kDlgHelpWindow = 7,  // the help window itself: F1 there explains it
    kDlgSelectPatch = 8,
    kDlgTrackQuantize = 9,
    kDlgTrackHumanize = 10,
    kDlgTrackSwing = 11,
    kDlgTrackTranspose = 12,
    kDlgTrackTransform = 13,
    kDlgTrackSlide = 14,
    kDlgTrackChange = 15,
    kDlgTrackAdjustments = 16,
    kDlgTrackSelect = 17,
    kDlgTrackFilterChannel = 18,
    kDlgTrackFilterEvents = 19,
    kDlgTrackControllerFill = 20,
    kDlgTrackControllerThin = 21,
    kDlgTrackSplit = 22,
    kDlgTrackMerge = 23,
    kDlgTrackReplicate = 24,
    kDlgTrackClearSection = 25,
    kDlgTrackInformation = 26,
    // The event list's and the event dialogs.
    kDlgEvent = 27,
    kDlgEventKind = 28,
    kDlgEventSlide = 29,
    kDlgEventArpeggio = 30,
    kDlgEditGroup = 31,
    kDlgSelectTracks = 32,
    kDlgEvtListProperties = 33,
    kDlgPasteSelection = 34,
    kDlgExportAudio = 35,
    // The Wave event dialog (an event dialog of its own name).
    kDlgWaveEvent = 46,
    // The Song menu's dialogs and File Import ROL's.
    kDlgSongTimebase = 80,
    kDlgSongFitToTime = 81,
    kDlgWavePreparation = 82,
    kDlgRolPatches = 83,
    kDlgImportRol = 84,
    kDlgSysExLibrarian = 36,
    kDlgSysExCustomize = 37,
    kDlgSysExImport = 38,
    // Printing's dialogs.
    kDlgPageSetup = 42,
    kDlgPrintTracks = 43,
    kDlgPreparingForPrint = 44,
    // The piano roll's.
    kDlgPianoProperties = 39,
    // The recording dialogs, by their dialog numbers.
    kDlgRecordResult = 144,
    kDlgPunchIn = 188,
    kDlgRecordFilter = 196,
    kDlgMetronome = 197,
    kDlgInputRemap = 198,
    // The MIDI set-up's sheets and remote control's dialogs.
    kDlgMidiConfigure = 50,
    kDlgMidiOptions = 51,
    kDlgRemoteSetup = 52,
    kDlgRecordRemoteButton = 53,
};
struct DialogHelpInfo {
    int32_t dialog;
    const char* name;
    int32_t topic;
};
std::span<const DialogHelpInfo> HelpDialogs();
int32_t DialogTopic(int32_t dialog);
// The topic of a dialog by the names it carries; kTopicNone for a dialog the
// table does not know (a message box).
int32_t DialogTopicOf(std::string_view objectName, std::string_view className);

// Context help for controls that are not commands of the table: the fields
// and panes of the main window, its clock sources and palette, and dialog
// controls. scope is the window's name as above ("CMainFrame" for the main
// window), name the control's object name.
struct ControlHelpInfo {
    const char* scope;
    const char* name;
    int32_t topic;
    const char* anchor;  // on the topic's page; null for its top
    const char* text;    // plain text, one or two sentences
};
std::span<const ControlHelpInfo> ControlHelp();
const ControlHelpInfo* FindControlHelp(std::string_view scope, std::string_view name);

// The help window's address of a topic: its page, then "#anchor" when given.
// Empty for an unknown topic.
std::string TopicAddress(int32_t topic, std::string_view anchor = {});
// The page part and the anchor part of an address.
std::string_view AddressPage(std::string_view address);
std::string_view AddressAnchor(std::string_view address);

// What "What's This?" shows for a command and for a control: its name and
// key in bold, what it does, and a link to its topic. Rich text.
std::string CommandWhatsThis(const CommandInfo& command);
std::string ControlWhatsThis(const ControlHelpInfo& control);
// The same for a whole dialog, shown for its controls that have none.
std::string DialogWhatsThis(int32_t topic);

}  // namespace kv
