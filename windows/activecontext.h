#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "trackops/trackmenucommands.h"
#include "transport/transportcommands.h"
#include "windows/commandrouter.h"

namespace kv {

// The events a window has selected, as the commands see them. The event
// windows implement it over their track sets.
class EventSelection {
public:
    virtual ~EventSelection() = default;
    virtual int SelectedEventCount() const = 0;
};

// What the Edit commands act on in the active window.
enum class EditTarget {
    kNone,     // the window offers nothing to cut or paste (mixer, keyboard)
    kTracks,   // whole tracks (the track list)
    kSection,  // the From..To section of the track set (the song view)
    kEvents,   // the selected events of the track set (the event windows)
};

// What the active window offers to commands, taken afresh for every query
// (a window's selection changes between two menu openings).
struct ActiveContext {
    // The window's selected rows; empty when none is selected.
    std::vector<int> selectedTracks;
    // The window's current track; -1 when it has none.
    int currentTrack = -1;
    // The next-track row is selected too (the track list's last row, which
    // Controller Fill counts and fills into a new track).
    bool nextTrackSelected = false;
    // The song's From and To.
    int32_t from = 0;
    int32_t to = 0x7FFFFFFF;
    EditTarget editTarget = EditTarget::kNone;
    const EventSelection* events = nullptr;  // null: the window selects no events
    // The song and the program, as the rules need them.
    int32_t trackCount = 0;
    bool recording = false;
    bool clipboardHasSection = false;   // the program's own section format
    bool clipboardHasMidiFile = false;  // "audio/midi"
    TransportState transport;

    // The tracks a command acts on: the selected rows, else the current
    // track, else none.
    std::vector<int> TrackSet() const;
    // Controller Fill's set: the selected rows with the next-track row
    // (numbered trackCount) when it is selected, else the current track.
    std::vector<int> FillSet() const;
    // From..To holds at least one tick.
    bool HasRegion() const { return from < to; }
    int SelectedEventCount() const { return events ? events->SelectedEventCount() : 0; }
};

// The enabling rules the context decides.
enum class ContextRule {
    kTrackCommand,  // Track menu commands on the set: at least one track
    kSingleTrack,   // Split: exactly one track
    kFillTrack,     // Controller Fill: exactly one track, the next-track row counted
    kMerge,         // not recording and at least 2 tracks in the song
    kCut,           // also Copy
    kPaste,
    kDelete,  // also Clear
    kMuteSolo,
    kRecord,
};

bool ContextEnabled(ContextRule rule, const ActiveContext& context);

// The rule for a command id the context decides (Cut, Copy, Paste, Clear,
// Delete, Mute, Solo); nullopt for the others.
std::optional<ContextRule> ContextRuleOf(int32_t id);

// The rule that enables a Track-menu command: Split and Controller Fill
// work on exactly one track (Fill counting the next-track row), Merge on the song (not while recording, at
// least two tracks), every other one on a set of at least one track.
// nullopt for ids outside the Track menu.
std::optional<ContextRule> TrackMenuRuleOf(int32_t id);

// The Track menu in the command route. It takes the commands the Track
// menu's runner handles (the others pass on, and stay disabled until their
// handler joins), enables them by their rule from the context of the moment,
// and runs them on that context's track set: the active window's tracks,
// or, with no song window active, the song's selected tracks (the context
// function gives the one or the other, with the set's current track as its
// current track).
class TrackMenuHandler : public CommandHandler {
public:
    TrackMenuHandler(std::function<ActiveContext()> context, TrackMenuCommands& commands)
        : m_context(std::move(context)), m_commands(commands)
    {
    }
    std::optional<CommandState> QueryCommand(int32_t id) override;
    void RunCommand(int32_t id) override;

private:
    std::function<ActiveContext()> m_context;
    TrackMenuCommands& m_commands;
};

// The active window as a command handler: it takes the commands whose rule
// the context decides, enables them from the context its window gives at
// that moment, and runs them through the window. Commands without a rule
// pass on down the router's chain unchanged.
class ContextCommandHandler : public CommandHandler {
public:
    ContextCommandHandler(std::function<ActiveContext()> context, std::function<void(int32_t)> run)
        : m_context(std::move(context)), m_run(std::move(run))
    {
    }
    std::optional<CommandState> QueryCommand(int32_t id) override;
    void RunCommand(int32_t id) override;

private:
    std::function<ActiveContext()> m_context;
    std::function<void(int32_t)> m_run;
};

}  // namespace kv
