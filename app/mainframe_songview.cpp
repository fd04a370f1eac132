// The song view in the main window: its kind, its context menu, and New
// Track shown as New Measures while it is the active window.
#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

#include "app/commandactions.h"
#include "app/mainframe.h"
#include "document/viewtypes.h"
#include "platform/qt/qtclipboard.h"
#include "transport/transportcommands.h"
#include "views/songview.h"
#include "views/ui/songviewwidget.h"
#include "windows/commandtable.h"
#include "windows/ui/songwindows.h"
#include "windows/windowcommands.h"

namespace kv {

namespace {

// The context menu: the "New Window" submenu in its order, then the edit
// commands and Solo and Mute, in groups.
constexpr int kNewWindowKinds[] = {kEvtList,    kPiano, kScore,      kSongView, kKeyboard,
                                   kStepRecord, kMixer, kController, kDrumView};
constexpr int32_t kContextGroups[][3] = {
    {kCmdEditCut, kCmdEditCopy, kCmdEditPaste}, {kCmdEditClear, kCmdEditDelete, 0}, {kCmdSolo, kCmdMute, 0}};

constexpr const char* kNewMeasuresText = "&New Measures\tIns";

}  // namespace

void CMainFrame::RegisterSongView()
{
    m_windows->RegisterKind(kSongView, [this](CMidiDoc& doc) {
        MadeWindow made;
        auto view = std::make_unique<CSongView>(doc, m_clipboard.get());
        SongViewServices services;
        services.runCommand = [this](int32_t id) {
            if (QAction* action = m_commands->Action(id))
                action->trigger();
        };
        services.fillContextMenu = [this](QMenu& menu) {
            QMenu* windows = menu.addMenu(tr("New Window"));
            for (int kind : kNewWindowKinds)
                if (QAction* action = m_commands->Action(CommandOfViewType(kind)))
                    windows->addAction(action);
            for (const auto& group : kContextGroups) {
                menu.addSeparator();
                for (int32_t id : group)
                    if (QAction* action = id ? m_commands->Action(id) : nullptr)
                        menu.addAction(action);
            }
            RefreshCommands();
        };
        auto* widget = new SongViewWidget(*view, services);
        // Three quarters of the screen's width, two fifths of its height.
        const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        const QSize area = screen ? screen->availableGeometry().size() : QSize(1024, 768);
        widget->resize(area.width() * 3 / 4, area.height() * 2 / 5);
        made.view = std::move(view);
        made.content = widget;
        return made;
    });
}

void CMainFrame::ShowNewTrackText(const SongWindow* window)
{
    QAction* action = m_commands ? m_commands->Action(kCmdNewTrack) : nullptr;
    const CommandInfo* info = FindCommand(kCmdNewTrack);
    if (!action || !info)
        return;
    const bool song = window && window->ViewType() == kSongView;
    action->setText(QString::fromUtf8(song ? kNewMeasuresText : info->text));
}

}  // namespace kv
