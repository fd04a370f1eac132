/*
 * Puts the active song window first in the command route: a command the window answers itself is
 * queried and run there, otherwise the context rules decide it from a context the program's
 * function starts and the window completes. With no window every command passes on.
 */
#include "windows/activewindow.h"

#include "windows/songwindow.h"

namespace kv {

ActiveWindowCommands::ActiveWindowCommands(std::function<ActiveContext()> programContext)
    : m_programContext(std::move(programContext)),
      m_rules([this] { return Context(); },
              [this](int32_t id) {
                  if (m_window)
                      m_window->RunContextCommand(id);
              })
{
}

ActiveContext ActiveWindowCommands::Context() const
{
    ActiveContext context = m_programContext ? m_programContext() : ActiveContext{};
    if (m_window)
        m_window->OfferContext(context);
    return context;
}

std::optional<CommandState> ActiveWindowCommands::QueryCommand(int32_t id)
{
    if (!m_window)
        return std::nullopt;
    if (std::optional<CommandState> own = m_window->QueryCommand(id))
        return own;
    return m_rules.QueryCommand(id);
}

void ActiveWindowCommands::RunCommand(int32_t id)
{
    if (!m_window)
        return;
    // The window is asked again at run time, so only a command it still answers runs there.
    if (m_window->QueryCommand(id))
        m_window->RunCommand(id);
    else
        m_rules.RunCommand(id);
}

}  // namespace kv
