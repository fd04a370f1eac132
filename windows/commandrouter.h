#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace kv {

// What a command's menu item and buttons show.
struct CommandState {
    bool enabled = false;
    bool checked = false;
};

// A window, the document or the main window, as commands reach it.
class CommandHandler {
public:
    virtual ~CommandHandler() = default;
    // The command's state when this handler takes the command; nullopt
    // passes it on to the next handler.
    virtual std::optional<CommandState> QueryCommand(int32_t id) = 0;
    // Runs a command this handler took, and only while it is enabled.
    virtual void RunCommand(int32_t id) = 0;
};

// Routes a command to the active song window first, then the document, then
// the main window: the first handler that takes the command decides its state
// and runs it, and the ones after it never see it, even while it is
// disabled. A command nobody takes is disabled.
class CommandRouter {
public:
    void SetActiveWindow(CommandHandler* window) { m_window = window; }
    void SetDocument(CommandHandler* document) { m_document = document; }
    void SetFrame(CommandHandler* frame) { m_frame = frame; }

    // The handlers in the order a command reaches them.
    std::vector<CommandHandler*> Chain() const;
    CommandState State(int32_t id) const;
    // False when no handler takes the command or it is disabled (a key or a
    // remote trigger may arrive for a command whose item is greyed).
    bool Run(int32_t id) const;

private:
    CommandHandler* Take(int32_t id, CommandState& state) const;

    CommandHandler* m_window = nullptr;
    CommandHandler* m_document = nullptr;
    CommandHandler* m_frame = nullptr;
};

}  // namespace kv
