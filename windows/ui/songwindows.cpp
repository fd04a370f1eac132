/*
 * Keeps the song windows of one MDI area: the list of their frames, the registry that counts and
 * titles them, and the factories that make each kind. Open builds a frame from a factory and adds
 * it to the list, the area and the registry; each frame's closing signal reaches Forget, which
 * removes it from the list and the registry again. Registry changes refresh every title and emit
 * windowsChanged. Layout and Restore save and reapply placements through the registry's order.
 */
#include "windows/ui/songwindows.h"

#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QWidget>
#include <algorithm>

#include "document/mididoc.h"
#include "document/viewtypes.h"
#include "windows/songwindow.h"
#include "windows/ui/songframe.h"
#include "windows/windowarrange.h"

namespace kv {
namespace {

// Titles put the window's subject first ("Track 1 - song.mid"): the song is
// the same for every window, so the list reads by what differs.
constexpr bool kTitleFirst = false;

}  // namespace

SongWindows::SongWindows(QMdiArea* area, CMidiDoc& doc) : m_area(area), m_doc(doc)
{
    m_registry.onChanged = [this] {
        RefreshTitles();
        emit windowsChanged();
    };
    connect(m_area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
        auto* frame = qobject_cast<CFrame*>(window);
        // Activations of subwindows that are not open frames of this object are reported as no
        // window.
        const bool open = std::find(m_frames.begin(), m_frames.end(), frame) != m_frames.end();
        emit activeWindowChanged(frame && open ? &frame->View() : nullptr);
    });
}

SongWindows::~SongWindows()
{
    // Nothing of this object is called back while the windows go.
    m_area->disconnect(this);
    m_registry.onChanged = nullptr;
    // Works on a copy and clears the list first; with each frame disconnected, the closing emitted
    // by its destructor reaches nothing here.
    const std::vector<CFrame*> frames = m_frames;
    m_frames.clear();
    for (CFrame* frame : frames) {
        frame->disconnect(this);
        delete frame;
    }
}

void SongWindows::RegisterKind(int viewType, WindowFactory factory)
{
    m_factories[viewType] = std::move(factory);
    emit windowsChanged();  // its command may be enabled now
}

bool SongWindows::CanCreate(int viewType) const
{
    return m_factories.count(viewType) != 0;
}

CFrame* SongWindows::Open(int viewType, const WindowPlacement* placement)
{
    const auto factory = m_factories.find(viewType);
    if (factory == m_factories.end() || !m_registry.CanOpen(viewType))
        return nullptr;
    MadeWindow made = factory->second(m_doc);
    // A factory that makes no core, or one of another kind, is refused; its content widget is
    // deleted and its core goes with the MadeWindow.
    if (!made.view || made.view->ViewType() != viewType) {
        delete made.content;
        return nullptr;
    }
    if (!made.content)
        made.content = new QWidget;
    // The reference is taken before the core moves into the frame, which then owns it.
    SongWindow& view = *made.view;
    auto* frame = new CFrame(std::move(made.view), made.content);
    frame->SetCloseGuard(std::move(made.mayClose));
    if (kindIcon)
        frame->setWindowIcon(kindIcon(viewType));
    // The frame joins the list before the registry, so a registry change that refreshes titles
    // already finds it through FrameOf.
    m_frames.push_back(frame);
    connect(frame, &CFrame::closing, this, &SongWindows::Forget);
    m_area->addSubWindow(frame);
    m_registry.Add(view);

    std::optional<WindowPlacement> place;
    if (placement)
        place = *placement;
    else if (savedLayout)
        place = PlacementForClass(savedLayout(), std::string(ViewClassName(viewType)));
    // The placement is applied after show, replacing wherever the area put the frame.
    frame->show();
    if (place)
        frame->Place(*place, false);
    Activate(frame);
    return frame;
}

void SongWindows::Forget(CFrame* frame)
{
    const auto it = std::find(m_frames.begin(), m_frames.end(), frame);
    if (it == m_frames.end())
        return;
    m_frames.erase(it);
    // Read before the registry drops the window, while the area still reports this frame as
    // active.
    const bool wasActive = m_area->activeSubWindow() == frame;
    m_registry.Remove(frame->View());
    // The area activates the next window once this one is gone.
    if (wasActive)
        emit activeWindowChanged(nullptr);
}

CFrame* SongWindows::FrameOf(const SongWindow* view) const
{
    for (CFrame* frame : m_frames)
        if (&frame->View() == view)
            return frame;
    return nullptr;
}

std::vector<CFrame*> SongWindows::Frames() const
{
    std::vector<CFrame*> frames;
    // Follows the registry's order and skips any registered window that has no frame in the list.
    for (SongWindow* view : m_registry.Windows())
        if (CFrame* frame = FrameOf(view))
            frames.push_back(frame);
    return frames;
}

SongWindow* SongWindows::ActiveWindow() const
{
    auto* frame = qobject_cast<CFrame*>(m_area->activeSubWindow());
    return frame && FrameOf(&frame->View()) ? &frame->View() : nullptr;
}

void SongWindows::Activate(CFrame* frame)
{
    if (frame->isMinimized())
        frame->showNormal();
    m_area->setActiveSubWindow(frame);
}

void SongWindows::Cascade()
{
    m_area->cascadeSubWindows();
}

void SongWindows::Tile()
{
    m_area->tileSubWindows();
}

void SongWindows::ArrangeIcons()
{
    std::vector<CFrame*> icons;
    for (CFrame* frame : Frames())
        if (frame->isMinimized())
            icons.push_back(frame);
    if (icons.empty())
        return;
    // The first icon's size stands for every icon, and positions holds one entry for each icon.
    const QSize icon = icons.front()->size();
    const QSize area = m_area->viewport()->size();
    const std::vector<IconPosition> positions =
        IconRowPositions(int(icons.size()), icon.width(), icon.height(), area.width(), area.height());
    for (size_t i = 0; i < icons.size(); ++i)
        icons[i]->move(positions[i].x, positions[i].y);
}

void SongWindows::CloseAll()
{
    // Frames returns a copy, so Forget erasing closed frames from the list does not disturb this
    // loop.
    for (CFrame* frame : Frames())
        if (!frame->HasCloseGuard())
            frame->close();
}

std::vector<OpenWindow> SongWindows::Layout() const
{
    // Each core gets its frame's current placement before the registry builds the layout from the
    // cores.
    for (CFrame* frame : m_frames)
        frame->View().SetPlacement(frame->Placement());
    return m_registry.Layout();
}

void SongWindows::Restore(const WindowLayout& layout)
{
    // action.window indexes this snapshot, taken once, so frames opened or closed during the loop
    // do not shift it.
    const std::vector<CFrame*> frames = Frames();
    for (const RestoreAction& action : PlanRestore(layout, m_registry.ViewTypes())) {
        switch (action.kind) {
            case RestoreAction::kPlace:
                frames[size_t(action.window)]->Place(action.placement, true);
                break;
            case RestoreAction::kOpen:
                Open(action.viewType, &action.placement);
                break;
            case RestoreAction::kClose:
                frames[size_t(action.window)]->CloseQuietly();
                break;
        }
    }
}

void SongWindows::RefreshTitles()
{
    // The titles come back in the registry's window order, matching views index for index.
    const std::vector<std::string> titles = m_registry.Titles(m_doc.Title(), kTitleFirst);
    const std::vector<SongWindow*>& views = m_registry.Windows();
    for (size_t i = 0; i < views.size(); ++i)
        if (CFrame* frame = FrameOf(views[i]))
            frame->setWindowTitle(QString::fromStdString(titles[i]));
}

void SongWindows::FillWindowList(QMenu* menu)
{
    // The entries added by the previous call are removed and deleted, so the list never doubles.
    for (QAction* action : m_listActions) {
        menu->removeAction(action);
        delete action;
    }
    m_listActions.clear();
    const std::vector<CFrame*> frames = Frames();
    if (frames.empty())
        return;
    m_listActions.push_back(menu->addSeparator());
    const CFrame* active = qobject_cast<CFrame*>(m_area->activeSubWindow());
    for (size_t i = 0; i < frames.size(); ++i) {
        CFrame* frame = frames[i];
        // The first nine take their number as the mnemonic.
        const QString title = frame->windowTitle().replace('&', "&&");
        const QString text = i < 9 ? QString("&%1 %2").arg(i + 1).arg(title) : title;
        QAction* action = menu->addAction(frame->windowIcon(), text);
        action->setObjectName(QString("actionWindow%1").arg(i + 1));
        action->setCheckable(true);
        action->setChecked(frame == active);
        connect(action, &QAction::triggered, this, [this, frame] {
            // The action outlives its frame until the next fill, so a frame that has since closed
            // is ignored.
            if (std::find(m_frames.begin(), m_frames.end(), frame) != m_frames.end())
                Activate(frame);
        });
        m_listActions.push_back(action);
    }
}

}  // namespace kv
