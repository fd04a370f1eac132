#pragma once

#include <functional>
#include <string>
#include <vector>

#include "document/windowlayout.h"

namespace kv {

class SongWindow;

// The open song windows in the order they were opened: the window list of
// the Window menu, the layout to save and the titles. It holds no window;
// a window leaves it when it is destroyed.
class WindowRegistry {
public:
    WindowRegistry() = default;
    ~WindowRegistry();
    WindowRegistry(const WindowRegistry&) = delete;
    WindowRegistry& operator=(const WindowRegistry&) = delete;

    // False for a kind that exists at most once (Keyboard, Song View, Step
    // Record) while one is open: its command is disabled then.
    bool CanOpen(int viewType) const;
    // False, and the window stays out, when it is in a list already or its
    // kind may not open another window.
    bool Add(SongWindow& window);
    void Remove(SongWindow& window);

    const std::vector<SongWindow*>& Windows() const { return m_windows; }
    // The first open window of a kind, to activate instead of opening one.
    SongWindow* Find(int viewType) const;
    int Count(int viewType) const;

    // The titles of the open windows in list order (see WindowTitle).
    std::vector<std::string> Titles(const std::string& songTitle, bool titleFirst) const;
    // The open windows as the saved layout takes them.
    std::vector<OpenWindow> Layout() const;
    std::vector<int> ViewTypes() const;

    // Called when a window joins or leaves the list or changes what it
    // shows: the titles and the window list are due for a refresh.
    std::function<void()> onChanged;
    void WindowChanged() const;

private:
    std::vector<SongWindow*> m_windows;
};

}  // namespace kv
