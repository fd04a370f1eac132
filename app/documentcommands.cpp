/*
 * Handles Undo only; every other id gets nullopt and nothing runs. A successful undo reports the
 * replaced song through SongReplaced.
 */
#include "app/documentcommands.h"

#include "document/mididoc.h"
#include "windows/commandtable.h"

namespace kv {

std::optional<CommandState> DocumentCommands::QueryCommand(int32_t id)
{
    if (id == kCmdEditUndo)
        return CommandState{m_doc.journal().CanUndo(m_doc.IsPlaying(), false), false};
    return std::nullopt;
}

void DocumentCommands::RunCommand(int32_t id)
{
    if (id == kCmdEditUndo && m_doc.journal().EditUndo(m_doc.song(), m_doc.IsPlaying(), false))
        m_doc.SongReplaced(false);
}

}  // namespace kv
