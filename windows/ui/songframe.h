#pragma once

#include <QMdiSubWindow>
#include <QPoint>
#include <QRect>
#include <functional>
#include <memory>

#include "document/windowlayout.h"

namespace kv {

class SongWindow;

// The frame of one song window in the main window's window area: the Qt
// skin of a SongWindow, with the content widget the window's kind draws in.
// It owns both; the content goes first, since it may use the core until
// its last moment. Closing a song window asks nothing, unless its kind gave
// it a guard (the track list, which holds the song).
class CFrame : public QMdiSubWindow {
    Q_OBJECT

public:
    CFrame(std::unique_ptr<SongWindow> view, QWidget* content);
    ~CFrame() override;

    SongWindow& View() const { return *m_view; }

    // Asked before the user's close goes ahead; false keeps the frame.
    void SetCloseGuard(std::function<bool()> mayClose) { m_mayClose = std::move(mayClose); }
    bool HasCloseGuard() const { return bool(m_mayClose); }
    // Closes without asking the guard (the program rearranging its windows).
    void CloseQuietly();

    // Where the frame stands, as the layout stores it: the rectangle is the
    // one it has when neither minimised nor maximised, in the window area's
    // coordinates.
    WindowPlacement Placement() const;
    // Puts the frame where the placement says. With keepSize a frame that
    // is not maximised keeps its size and only moves.
    void Place(const WindowPlacement& placement, bool keepSize);

signals:
    // The frame accepted its close (it is deleted later), or is being
    // destroyed without one: either way its window leaves the open windows.
    void closing(CFrame* frame);

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void RememberGeometry();

    std::unique_ptr<SongWindow> m_view;
    std::function<bool()> m_mayClose;
    bool m_quiet = false;
    QRect m_normal;
    QPoint m_minimised{-1, -1};
};

}  // namespace kv
