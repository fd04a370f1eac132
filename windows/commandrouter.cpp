/*
 * Routes a command id through the window, document and frame handlers in that order, skipping
 * unset ones; the first whose QueryCommand answers owns the id and gives its state, and Run calls
 * it only when that state is enabled. An id nobody answers gets a default state and Run returns
 * false.
 */
#include "windows/commandrouter.h"

namespace kv {

std::vector<CommandHandler*> CommandRouter::Chain() const
{
    std::vector<CommandHandler*> chain;
    for (CommandHandler* h : {m_window, m_document, m_frame})
        if (h)
            chain.push_back(h);
    return chain;
}

CommandHandler* CommandRouter::Take(int32_t id, CommandState& state) const
{
    for (CommandHandler* h : Chain()) {
        if (const std::optional<CommandState> s = h->QueryCommand(id)) {
            state = *s;
            return h;
        }
    }
    state = {};
    return nullptr;
}

CommandState CommandRouter::State(int32_t id) const
{
    CommandState state;
    Take(id, state);
    return state;
}

bool CommandRouter::Run(int32_t id) const
{
    CommandState state;
    CommandHandler* h = Take(id, state);
    if (!h || !state.enabled)
        return false;
    h->RunCommand(id);
    return true;
}

}  // namespace kv
