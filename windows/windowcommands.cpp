/*
 * Maps each window-opening command to its view kind and back through one table, and answers the
 * Window menu's commands. A kind's command is enabled when the arranger can create that kind and
 * the registry allows another window of it. Cascade, Tile, Arrange Icons and Close All are enabled
 * while any window is open. Any other id gets nullopt, so it is left unanswered here.
 */
#include "windows/windowcommands.h"

#include "document/viewtypes.h"
#include "windows/commandtable.h"
#include "windows/windowregistry.h"

namespace kv {
namespace {

// The track list is the song's own window and has no command to open
// another; every other kind has one.
constexpr struct {
    int viewType;
    int32_t command;
} kWindowCommands[] = {
    {kEvtList, kCmdEventList},         {kPiano, kCmdPianoRoll},       {kScore, kCmdScore},
    {kController, kCmdControllerView}, {kDrumView, kCmdDrumView},     {kSongView, kCmdSongView},
    {kKeyboard, kCmdKeyboard},         {kStepRecord, kCmdStepRecord}, {kMixer, kCmdMixer},
};

}  // namespace

// A linear scan of the table; a kind without a command, such as the track list, gives 0.
int32_t CommandOfViewType(int viewType)
{
    for (const auto& w : kWindowCommands)
        if (w.viewType == viewType)
            return w.command;
    return 0;
}

int ViewTypeOfCommand(int32_t id)
{
    for (const auto& w : kWindowCommands)
        if (w.command == id)
            return w.viewType;
    return kNoView;
}

std::optional<CommandState> WindowMenuCommands::QueryCommand(int32_t id)
{
    // Window-kind commands are checked first; only ids outside the table reach the switch.
    if (const int type = ViewTypeOfCommand(id); type != kNoView)
        return CommandState{m_arranger.CanCreate(type) && m_registry.CanOpen(type), false};
    switch (id) {
        case kCmdWindowCascade:
        case kCmdWindowTile:
        case kCmdWindowArrange:
        case kCmdWindowCloseAll:
            return CommandState{!m_registry.Windows().empty(), false};
        default:
            return std::nullopt;
    }
}

void WindowMenuCommands::RunCommand(int32_t id)
{
    if (const int type = ViewTypeOfCommand(id); type != kNoView) {
        // Hands creation to the arranger; whether the kind may open was decided by QueryCommand.
        m_arranger.NewWindow(type);
        return;
    }
    switch (id) {
        case kCmdWindowCascade:
            m_arranger.Cascade();
            break;
        case kCmdWindowTile:
            m_arranger.Tile();
            break;
        case kCmdWindowArrange:
            m_arranger.ArrangeIcons();
            break;
        case kCmdWindowCloseAll:
            m_arranger.CloseAll();
            break;
        default:
            break;
    }
}

}  // namespace kv
