#pragma once

#include <cstdint>
#include <span>

namespace kv {

// The transport's command ids.
enum TransportCommand : int32_t {
    kCmdGoTo = 33014,
    kCmdRecord = 33015,
    kCmdPlay = 33016,
    kCmdStop = 33017,
    kCmdRewind = 33018,
    kCmdFastForward = 33019,
    kCmdPatchCache = 33020,
    kCmdQuickPlay = 33012,
    kCmdPlayStop = 33046,  // Space in the views
    kCmdJumpFrom = 32797,
    kCmdJumpTo = 32798,
    kCmdReset = 32805,
    kCmdAutoReset = 32806,
    kCmdAutoRewind = 32807,
    // The recording options (transport/recordoptions.h).
    kCmdThru = 32801,
    kCmdRecordFilter = 32802,
    kCmdInputRemap = 32803,
    kCmdMetronome = 32804,
    kCmdPunchIn = 32808,
};

// One command as the menus show it: the text with its '&' mnemonic, the key
// shown after '\t' (display only), the key the command itself carries, and
// whether it carries a check mark. A key is carried by one command only; the
// text may show a key another command carries for it (Space: Play/Stop runs
// Play or Stop). These rows are the Transport menu's part of the program's
// command table (windows/commandtable.h).
struct TransportCommandInfo {
    int32_t id;
    const char* menuText;     // null: no menu item (Space in the views)
    const char* accelerator;  // Qt key sequence text; null when the command carries none
    bool checkable;
    const char* name;    // the action's object name
    const char* icon;    // toolbar picture; null: not on a toolbar
    const char* prompt;  // the status bar's text while the item is highlighted
};

std::span<const TransportCommandInfo> TransportCommands();
const TransportCommandInfo* FindTransportCommand(int32_t id);

// What the enabling rules look at.
struct TransportState {
    bool playing = false;
    bool engineBusy = false;
    bool realTime = false;  // the "RealTime" setting
};

// Whether the command is enabled in that state; false for ids that are not
// the transport's. Punch In also needs a track, which RecordOptions checks.
bool TransportEnabled(int32_t id, const TransportState& state);

}  // namespace kv
