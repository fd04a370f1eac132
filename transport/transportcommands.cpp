/*
 * Holds the transport's command rows in one fixed table and answers questions about them.
 * TransportCommands hands out the whole table for building menus and toolbars, and
 * FindTransportCommand looks up one id in it. TransportEnabled decides from a TransportState alone
 * whether a command may run now, without reading the table. The table and the switch list the same
 * nineteen ids, so a new command needs both a row and a case; with only a row it shows in the
 * menus but is never enabled.
 */
#include "transport/transportcommands.h"

namespace kv {

namespace {

// Play and Stop show Space, but only Play/Stop carries it: a key bound to two
// actions of one window is ambiguous and runs neither.
const TransportCommandInfo kCommands[] = {
    {kCmdPlay, "&Play\tSpace", nullptr, false, "actionPlay", "media-playback-start",
     "Play the song from the current position"},
    {kCmdRecord, "&Record\tF5", "F5", false, "actionRecord", "media-record",
     "Play the song and record what is played in"},
    {kCmdStop, "&Stop\tSpace", nullptr, false, "actionStop", "media-playback-stop",
     "Stop playing or recording"},
    {kCmdPlayStop, nullptr, "Space", false, "actionPlayStop", "kv-play-stop", "Stop when playing, else play"},
    {kCmdRewind, "Rewin&d\tF6", "F6", false, "actionRewind", "media-skip-backward",
     "Go back to where play last started, or to the start"},
    {kCmdFastForward, "&Fast Forward", nullptr, false, "actionFastForward", "media-seek-forward",
     "Play faster, or go forward to where play last started or to the end"},
    {kCmdGoTo, "&Go To\tF9", "F9", false, "actionGoTo", "go-jump", "Type the time to go to"},
    {kCmdJumpFrom, "Jump to From Time\tF7", "F7", false, "actionJumpFrom", "kv-jump-from",
     "Go to the From time"},
    {kCmdJumpTo, "Jump to To Time\tF8", "F8", false, "actionJumpTo", "kv-jump-to", "Go to the To time"},
    {kCmdReset, "&Reset\tCtrl+R", "Ctrl+R", false, "actionReset", "kv-reset",
     "Send a reset sequence to all devices"},
    {kCmdAutoReset, "A&uto Reset", nullptr, true, "actionAutoReset", "kv-auto-reset",
     "Send a reset sequence to all devices when play stops"},
    {kCmdAutoRewind, "Auto Re&wind", nullptr, true, "actionAutoRewind", "kv-auto-rewind",
     "Go back to where play started when play stops"},
    {kCmdQuickPlay, "&Quick Play after Load", nullptr, true, "actionQuickPlay", "kv-quick-play",
     "Prepare every track as a song is loaded, so that play starts sooner"},
    {kCmdPatchCache, "Patch &Cache", nullptr, true, "actionPatchCache", "kv-patch-cache",
     "Send the cached patches when play starts"},
    {kCmdThru, "&Thru", nullptr, true, "actionThru", "kv-thru",
     "Echo what arrives at the MIDI inputs to the thru port"},
    {kCmdRecordFilter, "Record &Filter...", nullptr, false, "actionRecordFilter", "kv-record-filter",
     "Choose the kinds of MIDI message that are recorded"},
    {kCmdInputRemap, "&Input Remap...", nullptr, false, "actionInputRemap", "kv-input-remap",
     "Choose the channels that incoming MIDI messages are moved to"},
    {kCmdMetronome, "&Metronome...", nullptr, false, "actionMetronome", "kv-metronome",
     "Set the metronome's clicks and the count-in"},
    {kCmdPunchIn, "&Punch In...", nullptr, false, "actionPunchIn", "kv-punch-in",
     "Set the punch-in and punch-out times and the tracks punched"},
};

}  // namespace

// The span covers the whole static array, so its size follows the rows and it stays valid for any
// caller.
std::span<const TransportCommandInfo> TransportCommands()
{
    return kCommands;
}

const TransportCommandInfo* FindTransportCommand(int32_t id)
{
    // A linear scan in which the first row with the id wins; an id that is not in the table gives
    // null.
    for (const TransportCommandInfo& c : kCommands)
        if (c.id == id)
            return &c;
    return nullptr;
}

bool TransportEnabled(int32_t id, const TransportState& s)
{
    switch (id) {
        case kCmdPlay:
            // Play is refused both while a run goes and while the engine is busy.
            return !s.playing && !s.engineBusy;
        case kCmdRecord:
        case kCmdReset:
        case kCmdGoTo:
        case kCmdJumpFrom:
        case kCmdJumpTo:
        case kCmdThru:
        case kCmdRecordFilter:
        case kCmdInputRemap:
        case kCmdPunchIn:
            // These need only a free engine; Record stays enabled while playing, and Record itself
            // then does nothing.
            return !s.engineBusy;
        case kCmdStop:
            // Stop ignores engineBusy, so a run can be stopped even while the engine is busy.
            return s.playing;
        case kCmdPlayStop:
            // Enabled when either half would be: Stop while playing, Play when the engine is free.
            // For example, playing with engineBusy set gives true, so Space stops the run.
            return s.playing || !s.engineBusy;
        case kCmdFastForward:
            // Refused only while playing with RealTime on; at rest it is enabled whatever realTime
            // says, and playing=true with realTime=false also gives true.
            return !(s.playing && s.realTime);
        case kCmdRewind:
        case kCmdAutoReset:
        case kCmdAutoRewind:
        case kCmdQuickPlay:
        case kCmdPatchCache:
        case kCmdMetronome:
            return true;
        default:
            // Any id not listed reports disabled.
            return false;
    }
}

}  // namespace kv
