/*
 * Holds one SongWindow core and its content widget in a subwindow that deletes itself once closed.
 * Move and resize events record the normal rectangle and the minimised position, so Placement
 * reports the normal rectangle even while maximised or minimised, and Place can apply one. A
 * user's close asks an optional guard, which CloseQuietly skips; an accepted close and the
 * destructor both emit closing.
 */
#include "windows/ui/songframe.h"

#include <QCloseEvent>

#include "windows/songwindow.h"

namespace kv {

CFrame::CFrame(std::unique_ptr<SongWindow> view, QWidget* content) : m_view(std::move(view))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWidget(content);
    // Seeds the normal rectangle so Placement has one before any move or resize.
    m_normal = geometry();
}

CFrame::~CFrame()
{
    // Tells listeners about a frame destroyed without a close event; after an accepted close this
    // is a second emit of closing.
    emit closing(this);
    // The content may hold on to the core; it goes first.
    delete widget();
    m_view.reset();
}

WindowPlacement CFrame::Placement() const
{
    WindowPlacement p;
    p.show = isMaximized() ? WindowPlacement::kMaximised
                           : (isMinimized() ? WindowPlacement::kMinimised : WindowPlacement::kNormal);
    const QRect normal = isMaximized() || isMinimized() ? m_normal : geometry();
    p.left = normal.left();
    p.top = normal.top();
    p.right = normal.left() + normal.width();
    p.bottom = normal.top() + normal.height();
    p.minX = m_minimised.x();
    p.minY = m_minimised.y();
    return p;
}

void CFrame::Place(const WindowPlacement& placement, bool keepSize)
{
    const WindowPlacement p = keepSize && !isMaximized() ? KeepSize(placement, width(), height()) : placement;
    // Leaves the maximised or minimised state first, so setGeometry sets the normal rectangle,
    // which m_normal then records.
    if (isMaximized() || isMinimized())
        showNormal();
    setGeometry(p.left, p.top, p.Width(), p.Height());
    m_normal = geometry();
    if (p.show == WindowPlacement::kMaximised)
        showMaximized();
    else if (p.show == WindowPlacement::kMinimised)
        showMinimized();
}

void CFrame::CloseQuietly()
{
    m_quiet = true;
    close();
    m_quiet = false;
}

void CFrame::closeEvent(QCloseEvent* event)
{
    if (!m_quiet && m_mayClose && !m_mayClose()) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
    if (event->isAccepted())
        emit closing(this);
}

void CFrame::moveEvent(QMoveEvent* event)
{
    QMdiSubWindow::moveEvent(event);
    RememberGeometry();
}

void CFrame::resizeEvent(QResizeEvent* event)
{
    QMdiSubWindow::resizeEvent(event);
    RememberGeometry();
}

void CFrame::RememberGeometry()
{
    if (isMinimized())
        m_minimised = pos();
    else if (!isMaximized())
        m_normal = geometry();
}

}  // namespace kv
