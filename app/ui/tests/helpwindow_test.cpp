#include "app/ui/helpwindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "windows/helptopics.h"

namespace kv {
namespace {

class QtEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "kv_help_ui_tests";
        static char* argv[] = {name, nullptr};
        if (QApplication::instance() == nullptr)
            new QApplication(argc, argv);
    }
};
const auto* const kQt = testing::AddGlobalTestEnvironment(new QtEnvironment);

const std::string kShare = std::string(KV_SOURCE_DIR) + "/share";

QIcon NoIcon(const char*)
{
    return {};
}

QStringList Listed(const HelpWindow& w)
{
    QStringList pages;
    for (int i = 0; i < w.Topics()->topLevelItemCount(); ++i)
        pages << w.Topics()->topLevelItem(i)->data(0, Qt::UserRole).toString();
    return pages;
}

// Pages open at their anchors, follow links and keep a history.
TEST(HelpWindow, ShowsPagesAndFollowsLinks)
{
    HelpWindow w(kShare, NoIcon);
    w.ShowAddress("filemenu.html#actionSave");
    EXPECT_EQ(w.CurrentPage(), "filemenu.html");
    EXPECT_TRUE(w.Browser()->toPlainText().contains("Save As"));
    EXPECT_EQ(w.windowTitle(), "Kelvane Professional Help - File menu");
    // The contents follow the page shown.
    ASSERT_NE(w.Topics()->currentItem(), nullptr);
    EXPECT_EQ(w.Topics()->currentItem()->text(0), "File menu");

    w.ShowAddress("editmenu.html");
    EXPECT_EQ(w.CurrentPage(), "editmenu.html");
    w.Browser()->backward();
    EXPECT_EQ(w.CurrentPage(), "filemenu.html");

    // Esc closes the window.
    w.show();
    QAction* close = w.findChild<QAction*>("helpClose");
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(close->shortcuts().contains(QKeySequence(Qt::Key_Escape)));
    close->trigger();
    EXPECT_FALSE(w.isVisible());

    // Only the manual's own pages are shown.
    for (const char* elsewhere : {"https://example.com/", "file:///etc/passwd", "../../etc/passwd"}) {
        w.ShowAddress(elsewhere);
        EXPECT_EQ(w.CurrentPage(), "filemenu.html") << elsewhere;
    }
}

// The contents list every topic, chapters with their topics under them.
TEST(HelpWindow, ContentsListEveryTopic)
{
    HelpWindow w(kShare, NoIcon);
    int items = 0;
    for (QTreeWidgetItemIterator it(w.Topics()); *it; ++it)
        ++items;
    EXPECT_EQ(items, int(HelpTopics().size()));
    EXPECT_EQ(w.Topics()->topLevelItem(0)->text(0), "Contents");
    EXPECT_LT(w.Topics()->topLevelItemCount(), items);
}

// The pages are read only when a search first needs them; a search lists
// the pages with every word, Enter opens the first at the word, and an
// empty field brings the contents back.
TEST(HelpWindow, SearchFindsPagesWithTheWords)
{
    HelpWindow w(kShare, NoIcon);
    w.ShowAddress("contents.html");
    EXPECT_FALSE(w.PagesRead());
    w.SearchField()->setText("Auto Rewind");
    EXPECT_TRUE(w.PagesRead());
    const QStringList found = Listed(w);
    ASSERT_FALSE(found.isEmpty());
    EXPECT_EQ(found.front(), "transportmenu.html");
    emit w.SearchField()->returnPressed();
    EXPECT_EQ(w.CurrentPage(), "transportmenu.html");
    EXPECT_EQ(w.Browser()->textCursor().selectedText().toLower(), "auto");

    w.SearchField()->setText("xylophonist");
    EXPECT_TRUE(Listed(w).isEmpty());
    EXPECT_EQ(w.findChild<QLabel*>("helpFound")->text(), "No page holds these words.");

    w.SearchField()->clear();
    EXPECT_EQ(Listed(w).front(), "contents.html");
}

// A page missing from the installation says so instead of showing nothing.
TEST(HelpWindow, MissingPageSaysSo)
{
    QTemporaryDir share;
    ASSERT_TRUE(share.isValid());
    ASSERT_TRUE(QDir(share.path()).mkpath("help"));
    HelpWindow w(share.path().toStdString(), NoIcon);
    w.ShowAddress("filemenu.html");
    EXPECT_TRUE(w.Browser()->toPlainText().contains("Page missing"));
    EXPECT_TRUE(w.Browser()->toPlainText().contains("filemenu.html"));
    // Nothing to search either, and no harm done.
    w.SearchField()->setText("save");
    EXPECT_TRUE(Listed(w).isEmpty());
}

}  // namespace
}  // namespace kv
