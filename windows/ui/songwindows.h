#pragma once

#include <QIcon>
#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "document/windowlayout.h"
#include "windows/songwindow.h"
#include "windows/windowcommands.h"
#include "windows/windowregistry.h"

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QWidget;

namespace kv {

class CFrame;
class CMidiDoc;

// What a kind's factory makes for a new song window: the core and the
// widget it draws in (owned by the frame from then on).
struct MadeWindow {
    std::unique_ptr<SongWindow> view;
    QWidget* content = nullptr;
    // Asked when the user closes the window; false keeps it open. A window
    // with a guard holds the song itself: Close All leaves it open.
    std::function<bool()> mayClose;
};
using WindowFactory = std::function<MadeWindow(CMidiDoc& doc)>;

// The song windows in the main window's window area: opening a window of a
// kind through the factory its kind registered, the titles, Cascade, Tile,
// Arrange Icons and Close All, the open-window list of the Window menu, and
// saving and restoring where the windows stand.
class SongWindows : public QObject, public WindowArranger {
    Q_OBJECT

public:
    SongWindows(QMdiArea* area, CMidiDoc& doc);
    ~SongWindows() override;

    // A kind without a factory cannot be opened: its command is disabled
    // and saved layout entries of it are passed over.
    void RegisterKind(int viewType, WindowFactory factory);
    const WindowRegistry& Registry() const { return m_registry; }

    // The saved layout, read when a new window looks for its class's place.
    std::function<WindowLayout()> savedLayout;
    // The icon a kind's frames and window-list entries show.
    std::function<QIcon(int viewType)> kindIcon;

    // --- WindowArranger --------------------------------------------------------
    bool CanCreate(int viewType) const override;
    void NewWindow(int viewType) override { Open(viewType); }
    void Cascade() override;
    void Tile() override;
    void ArrangeIcons() override;
    // Closes every window but those holding the song (with a close guard).
    void CloseAll() override;

    // Opens, shows and activates a window of the kind at the placement given,
    // else at its class's saved place, else where the area puts it; null
    // when the kind has no factory or may not open another window.
    CFrame* Open(int viewType, const WindowPlacement* placement = nullptr);
    // The open frames in the order their windows were opened.
    std::vector<CFrame*> Frames() const;
    SongWindow* ActiveWindow() const;
    void Activate(CFrame* frame);

    // The open windows with their current placements, for saving.
    std::vector<OpenWindow> Layout() const;
    // Places the open windows on the saved entries of their kinds, opens
    // windows for the entries left, closes the windows no entry places.
    void Restore(const WindowLayout& layout);

    // The windows' titles from the song's title.
    void RefreshTitles();
    // Puts the list of open windows at the end of the menu ("&1 title"; the
    // active one checked), replacing the list put there before.
    void FillWindowList(QMenu* menu);

signals:
    void activeWindowChanged(SongWindow* window);
    // A window opened or closed or changed what it shows, or a kind came.
    void windowsChanged();

private:
    CFrame* FrameOf(const SongWindow* view) const;
    void Forget(CFrame* frame);

    QMdiArea* m_area;
    CMidiDoc& m_doc;
    WindowRegistry m_registry;
    std::map<int, WindowFactory> m_factories;
    std::vector<CFrame*> m_frames;
    std::vector<QAction*> m_listActions;
};

}  // namespace kv
