/*
 * Builds one QAction per entry of the command table, owned by the window, and hands that same
 * action to every menu and toolbar that shows the command. The constructor creates them all up
 * front; FillMenuBar groups consecutive table entries sharing a menu name into one QMenu, and
 * FillToolBar places actions by id. Triggering an action runs its command on the router, then
 * calls afterCommand, then Refresh asks the router for every command's enabled and checked state.
 * Each menu also calls Refresh as it opens, so its items are current when shown.
 */
#include "app/commandactions.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <cstring>

#include "app/commandicons.h"
#include "transport/transportcommands.h"
#include "windows/helptopics.h"

namespace kv {
namespace {

// The item's text without its mnemonic and shown key: "Play" for
// "&Play\tSpace", for the toolbar's tips.
QString PlainText(const char* text)
{
    QString plain = QString::fromUtf8(text);
    // With no tab indexOf gives -1 and the whole text is kept; "&Play\tSpace" has its tab at 5,
    // truncates to "&Play", then loses the ampersand.
    plain.truncate(plain.indexOf('\t') < 0 ? plain.size() : plain.indexOf('\t'));
    plain.remove('&');
    return plain;
}

}  // namespace

CommandActions::CommandActions(QWidget* window, const CommandRouter& router, std::string shareFolder)
    : QObject(window), m_router(router), m_shareFolder(std::move(shareFolder))
{
    for (const CommandInfo& c : CommandTable())
        m_actions[c.id] = Create(window, c);
}

QAction* CommandActions::Create(QWidget* window, const CommandInfo& c)
{
    // Children of the window, so that the window finds them by object name.
    auto* a = new QAction(window);
    a->setObjectName(QString::fromLatin1(c.name));
    a->setProperty("command", c.id);
    if (FindTransportCommand(c.id))
        a->setProperty("transportCommand", c.id);
    if (c.text) {
        a->setText(QString::fromUtf8(c.text));
        a->setToolTip(PlainText(c.text));
    }
    if (c.key)
        a->setShortcut(QKeySequence(QString::fromLatin1(c.key)));
    if (c.icon)
        a->setIcon(Icon(c.icon));
    a->setStatusTip(QString::fromUtf8(c.prompt));
    a->setWhatsThis(QString::fromStdString(CommandWhatsThis(c)));
    a->setCheckable(c.checkable);
    // Every key works in the whole window, whether or not its item is in a
    // menu (Space has none).
    window->addAction(a);
    const int32_t id = c.id;
    // Refresh comes after afterCommand, so the states it reads include whatever both the command
    // and the window's follow-up changed.
    connect(a, &QAction::triggered, this, [this, id] {
        m_router.Run(id);
        if (afterCommand)
            afterCommand(id);
        Refresh();
    });
    return a;
}

QIcon CommandActions::Icon(const char* name) const
{
    return ProgramIcon(name, m_shareFolder);
}

QAction* CommandActions::Action(int32_t id) const
{
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

void CommandActions::FillMenuBar(QMenuBar* bar, const std::function<void(QMenu*, int32_t)>& beforeItem)
{
    QMenu* menu = nullptr;
    const char* menuText = nullptr;
    for (const CommandInfo& c : CommandTable()) {
        if (!c.menu)
            continue;
        // Names are compared by text, not pointer. Items of one menu must be adjacent in the
        // table: a name that reappears after another menu starts a second QMenu of the same title,
        // and m_menus keeps the later one.
        if (!menuText || std::strcmp(menuText, c.menu) != 0) {
            menuText = c.menu;
            menu = bar->addMenu(tr(c.menu));
            m_menus[c.menu] = menu;
            // Enabled and checked states are asked for as a menu opens.
            connect(menu, &QMenu::aboutToShow, this, &CommandActions::Refresh);
        }
        if (beforeItem)
            beforeItem(menu, c.id);
        if (c.separatorBefore)
            menu->addSeparator();
        menu->addAction(Action(c.id));
    }
}

QMenu* CommandActions::MenuOf(int32_t id) const
{
    const CommandInfo* command = FindCommand(id);
    if (!command || !command->menu)
        return nullptr;
    const auto it = m_menus.find(command->menu);
    return it == m_menus.end() ? nullptr : it->second;
}

void CommandActions::FillToolBar(QToolBar* bar, std::span<const int32_t> ids) const
{
    for (const int32_t id : ids) {
        // An id the table lacks is skipped, since Action returns null for it.
        if (id == 0)
            bar->addSeparator();
        else if (QAction* a = Action(id))
            bar->addAction(a);
    }
}

void CommandActions::Refresh()
{
    for (const auto& [id, action] : m_actions) {
        const CommandState state = m_router.State(id);
        action->setEnabled(state.enabled);
        // Every action gets its enabled state; only checkable ones take the checked state.
        if (action->isCheckable())
            action->setChecked(state.checked);
    }
}

}  // namespace kv
