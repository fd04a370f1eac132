#pragma once

#include <functional>

#include "windows/activecontext.h"

namespace kv {

class SongWindow;

// The active song window as the first handler of the command route: the
// window's own commands, then the ones its context decides. The context is
// put together at every query from the program's part (the song's size,
// recording, the clipboard, the transport, From and To) and the window's.
class ActiveWindowCommands : public CommandHandler {
public:
    explicit ActiveWindowCommands(std::function<ActiveContext()> programContext);

    // The window commands reach; null passes every command on.
    void SetWindow(SongWindow* window) { m_window = window; }
    SongWindow* Window() const { return m_window; }
    // What the active window offers at this moment.
    ActiveContext Context() const;

    std::optional<CommandState> QueryCommand(int32_t id) override;
    void RunCommand(int32_t id) override;

private:
    std::function<ActiveContext()> m_programContext;
    SongWindow* m_window = nullptr;
    ContextCommandHandler m_rules;
};

}  // namespace kv
