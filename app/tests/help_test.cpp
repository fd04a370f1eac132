#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTextBrowser>
#include <QToolBar>
#include <QWhatsThis>
#include <QWhatsThisClickedEvent>
#include <QWidgetAction>

#include "app/mainframe.h"
#include "app/program.h"
#include "app/tests/startedprogram.h"
#include "app/tipdialog.h"
#include "app/ui/helpsystem.h"
#include "app/ui/helpwindow.h"
#include "app/ui/preferencessheet.h"
#include "libraries/ui/patchnamesdialog.h"
#include "windows/helptopics.h"
#include "windows/ui/songframe.h"
#include "windows/ui/songwindows.h"

namespace kv {
namespace {

QString ShownPage(CMainFrame& f)
{
    HelpWindow* window = f.Help() ? f.Help()->Window() : nullptr;
    return window && window->isVisible() ? window->CurrentPage() : QString();
}

void CloseHelp(CMainFrame& f)
{
    if (f.Help() && f.Help()->Window())
        f.Help()->Window()->close();
}

// Help Topics opens the manual at its contents; F1 at the active window's
// topic. Neither reads the manual before it is asked for.
TEST(Help, CommandsOpenTheManual)
{
    Started s;
    ASSERT_TRUE(s.program->StartUp());
    CMainFrame& f = s.frame();
    ASSERT_NE(f.Help(), nullptr);
    EXPECT_EQ(f.Help()->Window(), nullptr);

    QAction* topics = f.ActionNamed("actionHelpTopics");
    ASSERT_NE(topics, nullptr);
    ASSERT_TRUE(topics->isEnabled());
    topics->trigger();
    EXPECT_EQ(ShownPage(f), "contents.html");
    EXPECT_FALSE(f.Help()->Window()->PagesRead());
    CloseHelp(f);

    // The track list opens with the song and is the active window.
    const SongWindow* active = f.Windows().ActiveWindow();
    ASSERT_NE(active, nullptr);
    f.ActionNamed("actionHelp")->trigger();
    EXPECT_EQ(ShownPage(f).toStdString(), TopicAddress(ViewTypeTopic(active->ViewType())));
    CloseHelp(f);

    f.ActionNamed("actionHelpContext")->trigger();
    EXPECT_TRUE(QWhatsThis::inWhatsThisMode());
    QWhatsThis::leaveWhatsThisMode();
}

// A click in a song window under context help explains the window's kind.
TEST(Help, SongWindowsHaveContextHelp)
{
    Started s;
    ASSERT_TRUE(s.program->StartUp());
    CMainFrame& f = s.frame();
    ASSERT_FALSE(f.Windows().Frames().empty());
    CFrame* frame = f.Windows().Frames().front();
    QWidget* inside = frame->widget();
    ASSERT_NE(inside, nullptr);
    // Without the texts of the window area and the main window, only the
    // window's kind can answer.
    f.setWhatsThis(QString());
    f.findChild<QWidget*>("mdiArea")->setWhatsThis(QString());
    QHelpEvent ask(QEvent::WhatsThis, QPoint(5, 5), inside->mapToGlobal(QPoint(5, 5)));
    EXPECT_TRUE(QApplication::sendEvent(inside, &ask));
    bool shown = false;
    for (QWidget* w : QApplication::topLevelWidgets())
        shown = shown || (w->inherits("QWhatsThat") && w->isVisible());
    EXPECT_TRUE(shown);
    QWhatsThis::hideText();
}

// Every button and field of the toolbars explains itself under Context
// Help, with a link into the manual; the link opens the help window there.
TEST(Help, EveryToolbarControlHasContextHelp)
{
    Started s;
    ASSERT_TRUE(s.program->StartUp());
    CMainFrame& f = s.frame();
    int controls = 0;
    for (QToolBar* bar : f.findChildren<QToolBar*>()) {
        for (QAction* a : bar->actions()) {
            if (a->isSeparator())
                continue;
            QWidget* widget = bar->widgetForAction(a);
            if (qobject_cast<QWidgetAction*>(a) || (widget && !widget->inherits("QToolButton"))) {
                // The labels name the fields beside them.
                if (widget == nullptr || qobject_cast<QLabel*>(widget))
                    continue;
                EXPECT_FALSE(widget->whatsThis().isEmpty()) << widget->objectName().toStdString();
                EXPECT_TRUE(widget->whatsThis().contains("href=")) << widget->objectName().toStdString();
            } else {
                EXPECT_FALSE(a->whatsThis().isEmpty()) << a->objectName().toStdString();
                EXPECT_TRUE(a->whatsThis().contains("href=")) << a->objectName().toStdString();
            }
            ++controls;
        }
    }
    EXPECT_GE(controls, 40);

    QToolBar* main = f.findChild<QToolBar*>("MainToolbar");
    ASSERT_NE(main, nullptr);
    QWidget* button = main->widgetForAction(f.ActionNamed("actionUndo"));
    ASSERT_NE(button, nullptr);
    QWhatsThisClickedEvent clicked("editmenu.html#actionUndo");
    QApplication::sendEvent(button, &clicked);
    EXPECT_EQ(ShownPage(f), "editmenu.html");
    CloseHelp(f);
}

// A dialog the table knows gets a Help button and F1, both opening its
// topic; the help window is modal then, or the dialog would block it.
TEST(Help, DialogsOpenTheirTopics)
{
    Started s;
    ASSERT_TRUE(s.program->StartUp());
    CMainFrame& f = s.frame();
    bool checked = false;
    OnDialog<PreferencesSheet> sheet([&](PreferencesSheet& d) {
        auto* buttons = d.findChild<QDialogButtonBox*>();
        QPushButton* help = buttons ? buttons->button(QDialogButtonBox::Help) : nullptr;
        EXPECT_NE(help, nullptr);
        if (help == nullptr)
            return false;
        help->click();
        EXPECT_EQ(ShownPage(f), "preferences.html");
        EXPECT_EQ(f.Help()->Window()->windowModality(), Qt::ApplicationModal);
        CloseHelp(f);

        QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QApplication::sendEvent(d.focusWidget() ? d.focusWidget() : &d, &f1);
        EXPECT_EQ(ShownPage(f), "preferences.html");
        CloseHelp(f);
        // A second showing adds no second button.
        QShowEvent again;
        QApplication::sendEvent(&d, &again);
        EXPECT_EQ(buttons->buttons().size(), 3);
        checked = true;
        return false;
    });
    f.ActionNamed("actionPreferences")->trigger();
    EXPECT_TRUE(checked);

    // Opened from the main window again, the help window is not modal.
    f.ActionNamed("actionHelpTopics")->trigger();
    EXPECT_EQ(f.Help()->Window()->windowModality(), Qt::NonModal);
    CloseHelp(f);
}

// Each dialog the main window opens is one the topic table knows.
TEST(Help, EveryDialogOfTheMainWindowHasATopic)
{
    Started s;
    ASSERT_TRUE(s.program->StartUp());
    CMainFrame& f = s.frame();
    const struct {
        const char* action;
        int32_t topic;
    } cases[] = {
        {"actionPreferences", kTopicPreferences},
        {"actionPatchNames", kTopicPatchNames},
        {"actionAbout", kTopicAbout},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        int32_t topic = kTopicNone;
        OnDialog<QDialog> dialog([&](QDialog& d) {
            topic = DialogTopicOf(d.objectName().toStdString(), d.metaObject()->className());
            EXPECT_FALSE(d.whatsThis().isEmpty());
            return false;
        });
        f.ActionNamed(c.action)->trigger();
        EXPECT_EQ(topic, c.topic);
    }
    f.ActionNamed("actionTipOfTheDay")->trigger();
    ASSERT_NE(f.Tips(), nullptr);
    EXPECT_EQ(DialogTopicOf(f.Tips()->objectName().toStdString(), f.Tips()->metaObject()->className()),
              kTopicTipOfTheDay);
    f.Tips()->close();
}

}  // namespace
}  // namespace kv
