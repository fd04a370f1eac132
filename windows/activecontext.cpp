/*
 * Decides which Edit, Mute/Solo and Track-menu commands are enabled from a snapshot of the active
 * window and program, and which tracks a command acts on. ContextRuleOf and TrackMenuRuleOf map an
 * id to a rule, ContextEnabled checks the rule against an ActiveContext, and the two handlers join
 * these to the command router, answering queries only for ids with a rule. Each query and run
 * takes a fresh context from the handler's function.
 */
#include "windows/activecontext.h"

#include "windows/commandtable.h"

namespace kv {

std::vector<int> ActiveContext::TrackSet() const
{
    // Example: rows {2, 5} selected and current track 7 gives {2, 5}; none selected gives {7}; no
    // current track gives an empty set.
    if (!selectedTracks.empty())
        return selectedTracks;
    if (currentTrack >= 0)
        return {currentTrack};
    return {};
}

std::vector<int> ActiveContext::FillSet() const
{
    std::vector<int> set = selectedTracks;
    // Example: 4 tracks, row 1 and the next-track row selected give {1, 4}.
    if (nextTrackSelected)
        set.push_back(trackCount);
    // The current track is used only when nothing is selected, the next-track row included.
    if (set.empty() && currentTrack >= 0)
        set.push_back(currentTrack);
    return set;
}

namespace {

// Cut, Copy, Clear and Delete share this: what the window would take away.
// A section needs ticks as well as tracks: cutting an empty section would
// still replace the clipboard with nothing and leave an undo step that
// changes nothing.
bool HasSomethingToTake(const ActiveContext& c)
{
    switch (c.editTarget) {
        case EditTarget::kTracks:
            return !c.TrackSet().empty();
        case EditTarget::kSection:
            return !c.TrackSet().empty() && c.HasRegion();
        case EditTarget::kEvents:
            return c.SelectedEventCount() > 0;
        case EditTarget::kNone:
            break;
    }
    return false;
}

bool CanPaste(const ActiveContext& c)
{
    // Tracks paste from a MIDI file on the clipboard, sections and events from the section format;
    // a section also needs a track set to paste into.
    switch (c.editTarget) {
        case EditTarget::kTracks:
            return c.clipboardHasMidiFile;
        case EditTarget::kSection:
            return c.clipboardHasSection && !c.TrackSet().empty();
        case EditTarget::kEvents:
            return c.clipboardHasSection;
        case EditTarget::kNone:
            break;
    }
    return false;
}

}  // namespace

bool ContextEnabled(ContextRule rule, const ActiveContext& c)
{
    switch (rule) {
        case ContextRule::kTrackCommand:
        case ContextRule::kMuteSolo:
            return !c.TrackSet().empty();
        case ContextRule::kSingleTrack:
            return c.TrackSet().size() == 1;
        case ContextRule::kFillTrack:
            // Example: with 5 tracks, row 4 and the next-track row selected give {4, 5}, so Fill
            // is disabled though TrackSet holds one track.
            return c.FillSet().size() == 1;
        case ContextRule::kMerge:
            return !c.recording && c.trackCount >= 2;
        case ContextRule::kCut:
        case ContextRule::kDelete:
            return HasSomethingToTake(c);
        case ContextRule::kPaste:
            return CanPaste(c);
        case ContextRule::kRecord:
            // Recording makes its own track, whatever the window shows; a
            // full song is refused with a message when the run starts.
            return TransportEnabled(kCmdRecord, c.transport);
    }
    return false;
}

std::optional<ContextRule> ContextRuleOf(int32_t id)
{
    switch (id) {
        case kCmdEditCut:
        case kCmdEditCopy:
            return ContextRule::kCut;
        case kCmdEditPaste:
            return ContextRule::kPaste;
        case kCmdEditClear:
        case kCmdEditDelete:
            return ContextRule::kDelete;
        case kCmdMute:
        case kCmdSolo:
            return ContextRule::kMuteSolo;
        default:
            return std::nullopt;
    }
}

std::optional<ContextRule> TrackMenuRuleOf(int32_t id)
{
    // Ids outside the Track menu never reach the switch, so its default only covers Track-menu
    // commands.
    if (!IsTrackMenuCommand(id))
        return std::nullopt;
    switch (id) {
        case kCmdTrackSplit:
            return ContextRule::kSingleTrack;
        case kCmdTrackControllerFill:
            return ContextRule::kFillTrack;
        case kCmdTrackMerge:
            return ContextRule::kMerge;
        default:
            return ContextRule::kTrackCommand;
    }
}

std::optional<CommandState> TrackMenuHandler::QueryCommand(int32_t id)
{
    const std::optional<ContextRule> rule = TrackMenuRuleOf(id);
    // The runner must also handle the id, or the query passes it on.
    if (!rule || !TrackMenuCommands::Handles(id))
        return std::nullopt;
    return CommandState{ContextEnabled(*rule, m_context()), false};
}

void TrackMenuHandler::RunCommand(int32_t id)
{
    // One context serves both the set and the current track, so they agree.
    const ActiveContext context = m_context();
    TrackSet set;
    // Controller Fill alone takes FillSet, with the next-track row; every other command takes
    // TrackSet.
    set.tracks = id == kCmdTrackControllerFill ? context.FillSet() : context.TrackSet();
    set.current = context.currentTrack;
    m_commands.Run(id, set);
}

std::optional<CommandState> ContextCommandHandler::QueryCommand(int32_t id)
{
    const std::optional<ContextRule> rule = ContextRuleOf(id);
    if (!rule)
        return std::nullopt;
    return CommandState{ContextEnabled(*rule, m_context()), false};
}

void ContextCommandHandler::RunCommand(int32_t id)
{
    // Without a run function the command is dropped.
    if (m_run)
        m_run(id);
}

}  // namespace kv
