/*
 * Keeps pointers to the open song windows, in opening order, without owning them. Each window's
 * m_registry back-pointer marks its membership: Add sets it, and Remove or this list's destructor
 * clears it. Every join or leave fires onChanged through WindowChanged, and the title and layout
 * queries read the list in its current order.
 */
#include "windows/windowregistry.h"

#include <algorithm>

#include "document/viewtypes.h"
#include "windows/songwindow.h"

namespace kv {

WindowRegistry::~WindowRegistry()
{
    // Windows outliving the list must not reach back into it.
    for (SongWindow* w : m_windows)
        w->m_registry = nullptr;
}

bool WindowRegistry::CanOpen(int viewType) const
{
    // A Keyboard window with one already open gives false; a piano roll is always allowed.
    return !IsSingleInstance(viewType) || Count(viewType) == 0;
}

bool WindowRegistry::Add(SongWindow& window)
{
    // A set back-pointer means the window is in a list already, so it is never listed twice.
    if (window.m_registry || !CanOpen(window.ViewType()))
        return false;
    m_windows.push_back(&window);
    window.m_registry = this;
    // Notified after the back-pointer is set, so the listeners see the window as joined.
    WindowChanged();
    return true;
}

void WindowRegistry::Remove(SongWindow& window)
{
    auto it = std::find(m_windows.begin(), m_windows.end(), &window);
    // Removing a window that is not listed changes nothing and fires no notification.
    if (it == m_windows.end())
        return;
    m_windows.erase(it);
    window.m_registry = nullptr;
    WindowChanged();
}

void WindowRegistry::WindowChanged() const
{
    if (onChanged)
        onChanged();
}

SongWindow* WindowRegistry::Find(int viewType) const
{
    for (SongWindow* w : m_windows)
        if (w->ViewType() == viewType)
            return w;
    return nullptr;
}

int WindowRegistry::Count(int viewType) const
{
    return static_cast<int>(std::count_if(m_windows.begin(), m_windows.end(),
                                          [&](SongWindow* w) { return w->ViewType() == viewType; }));
}

std::vector<std::string> WindowRegistry::Titles(const std::string& songTitle, bool titleFirst) const
{
    std::vector<std::string> titles;
    for (size_t i = 0; i < m_windows.size(); ++i) {
        const int type = m_windows[i]->ViewType();
        int number = 0;
        // A window is numbered only when its kind is open more than once: 1 plus the windows of
        // its kind before it. For a piano roll, an event list and a piano roll, the numbers are 1,
        // 0 and 2.
        if (Count(type) > 1)
            number =
                1 + static_cast<int>(std::count_if(m_windows.begin(), m_windows.begin() + i,
                                                   [&](SongWindow* w) { return w->ViewType() == type; }));
        titles.push_back(WindowTitle(songTitle, m_windows[i]->Subject(), titleFirst, number));
    }
    return titles;
}

std::vector<OpenWindow> WindowRegistry::Layout() const
{
    std::vector<OpenWindow> layout;
    for (SongWindow* w : m_windows)
        layout.push_back(w->LayoutRecord());
    return layout;
}

std::vector<int> WindowRegistry::ViewTypes() const
{
    std::vector<int> types;
    for (SongWindow* w : m_windows)
        types.push_back(w->ViewType());
    return types;
}

}  // namespace kv
