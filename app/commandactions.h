#pragma once

#include <QIcon>
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <span>
#include <string>

#include "windows/commandrouter.h"
#include "windows/commandtable.h"

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;
class QWidget;

namespace kv {

// One QAction per command of the table, all belonging to one window: its
// menus and toolbars show the same actions, and each action runs its command
// through the router. The router decides what is enabled and checked;
// Refresh brings the actions up to date.
class CommandActions : public QObject {
    Q_OBJECT

public:
    // Pictures come from the icon table, bundled ones from shareFolder.
    CommandActions(QWidget* window, const CommandRouter& router, std::string shareFolder);

    QAction* Action(int32_t id) const;
    // The picture the icon table names, for toolbar items that are not
    // commands of the table (the clock sources, the palette).
    QIcon Icon(const char* name) const;
    // The menu FillMenuBar made for the command's menu; null before then.
    QMenu* MenuOf(int32_t id) const;
    // The menus of the table on the bar, in table order. beforeItem is called
    // before each item is added (the File menu's recent files go before Exit).
    void FillMenuBar(QMenuBar* bar, const std::function<void(QMenu*, int32_t id)>& beforeItem = {});
    // 0 in the list is a separator.
    void FillToolBar(QToolBar* bar, std::span<const int32_t> ids) const;
    void Refresh();
    // Called after a command ran, so the window can bring more up to date.
    std::function<void(int32_t id)> afterCommand;

private:
    QAction* Create(QWidget* window, const CommandInfo& command);

    const CommandRouter& m_router;
    std::string m_shareFolder;
    std::map<int32_t, QAction*> m_actions;
    std::map<std::string, QMenu*> m_menus;
};

}  // namespace kv
