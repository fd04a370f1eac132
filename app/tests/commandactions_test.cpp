#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include "app/mainframe.h"
#include "app/program.h"
#include "app/tests/startedprogram.h"
#include "windows/commandtable.h"

namespace kv {
namespace {

QAction* MenuItem(QMenuBar* bar, const QString& menu, const QString& text)
{
    for (QAction* m : bar->actions())
        if (m->text() == menu && m->menu())
            for (QAction* item : m->menu()->actions())
                if (item->text() == text)
                    return item;
    return nullptr;
}

// Each command is one action: its menu item, its toolbar button and its key
// are the same action, with the table's text, key and status prompt.
TEST(CommandActions, OneActionPerCommandFromTheTable)
{
    Started s;
    ASSERT_TRUE(s.program->StartUp());
    CMainFrame& f = s.frame();
    for (const CommandInfo& c : CommandTable()) {
        QAction* a = f.ActionNamed(c.name);
        ASSERT_NE(a, nullptr) << c.name;
        EXPECT_EQ(a->property("command").toInt(), c.id) << c.name;
        EXPECT_EQ(a->statusTip(), QString::fromUtf8(c.prompt)) << c.name;
        EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromLatin1(c.key ? c.key : ""))) << c.name;
        if (c.menu) {
            EXPECT_EQ(MenuItem(f.menuBar(), c.menu, c.text), a) << c.name;
        }
    }
    for (QToolBar* bar : f.findChildren<QToolBar*>()) {
        for (QAction* a : bar->actions()) {
            if (a->property("command").isValid()) {
                EXPECT_EQ(f.ActionNamed(a->objectName()), a) << a->objectName().toStdString();
            }
        }
    }
    // The toolbar's Play is the Transport menu's Play.
    QToolBar* play = f.findChild<QToolBar*>("PlayControlsToolbar");
    ASSERT_NE(play, nullptr);
    EXPECT_TRUE(play->actions().contains(MenuItem(f.menuBar(), "&Transport", "&Play\tSpace")));
}

// The always-save item shows the setting and toggles it; Undo is the
// document's and follows its journal.
TEST(CommandActions, StatesComeFromTheirHandlers)
{
    Started s;
    ASSERT_TRUE(s.program->StartUp());
    CMainFrame& f = s.frame();
    QAction* always = f.ActionNamed("actionAlwaysSavePositions");
    ASSERT_NE(always, nullptr);
    const bool before = always->isChecked();
    always->trigger();
    EXPECT_NE(always->isChecked(), before);
    EXPECT_NE(s.program->settings().svSetting, before);
    QAction* undo = f.ActionNamed("actionUndo");
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->isEnabled(), s.program->doc().journal().CanUndo(false, false));
    // Commands without a handler yet stay disabled; Print has one and is
    // enabled while the song is not playing.
    EXPECT_FALSE(f.ActionNamed("actionMixer")->isEnabled());
    EXPECT_TRUE(f.ActionNamed("actionPrint")->isEnabled());
}

}  // namespace
}  // namespace kv
