#pragma once

#include <cstdint>
#include <optional>

#include "windows/commandrouter.h"

namespace kv {

class WindowRegistry;

// The command that opens a kind of song window, and back.
int32_t CommandOfViewType(int viewType);  // 0 for a kind without one
int ViewTypeOfCommand(int32_t id);        // kNoView for another command

// What the Window menu does to the windows on screen; the window area's
// skin does it.
class WindowArranger {
public:
    virtual ~WindowArranger() = default;
    // Whether this build makes windows of the kind at all.
    virtual bool CanCreate(int viewType) const = 0;
    virtual void NewWindow(int viewType) = 0;
    virtual void Cascade() = 0;
    virtual void Tile() = 0;
    virtual void ArrangeIcons() = 0;
    virtual void CloseAll() = 0;
};

// The Window menu's commands: a new window of each kind (Keyboard, Song
// View and Step Record only while none is open), Cascade, Tile, Arrange
// Icons and Close All (while any window is open). The main window passes
// them here.
class WindowMenuCommands : public CommandHandler {
public:
    WindowMenuCommands(const WindowRegistry& registry, WindowArranger& arranger)
        : m_registry(registry), m_arranger(arranger)
    {
    }
    std::optional<CommandState> QueryCommand(int32_t id) override;
    void RunCommand(int32_t id) override;

private:
    const WindowRegistry& m_registry;
    WindowArranger& m_arranger;
};

}  // namespace kv
