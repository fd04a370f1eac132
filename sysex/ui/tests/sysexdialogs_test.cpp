// The librarian's and Customize's Qt skins, offscreen: buttons reach the
// rules, the skins show what the rules hold.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "platform/fakemessages.h"
#include "platform/memorysettings.h"
#include "sysex/tests/fakelibrarian.h"
#include "sysex/ui/sysexcustomizedialog.h"
#include "sysex/ui/sysexlibrariandialog.h"

namespace kv {
namespace {

// The application lives until the process ends: destroyed among the other
// statics at exit it would outlive what it refers to.
class QtEnvironment : public testing::Environment {
public:
    // argc and argv are static because QApplication keeps referring to them for its whole life.
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "kv_sysex_ui_tests";
        static char* argv[] = {name, nullptr};
        if (QApplication::instance() == nullptr)
            new QApplication(argc, argv);
    }
};
// Registering at namespace scope makes gtest run SetUp before any test.
testing::Environment* const kQt = testing::AddGlobalTestEnvironment(new QtEnvironment);

template <typename T>
T* Find(QWidget& dialog, const char* name)
{
    // Looks a control up by object name; a missing one fails the test and yields null.
    T* w = dialog.findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

TEST(SysExLibrarianDialog, ReceiveTurnsIntoStopAndDoneWaitsForIt)
{
    std::vector<uint8_t> block(64);
    SysExBuffer buffer(block.data(), block.size());
    test::FakeEngine engine;
    QtLibrarianTimer timer;
    FakeMessages messages;
    Librarian librarian(buffer, engine, timer, messages, SysExSettings{}, {{"Dump", {0xF0, 0x41, 0xF7}}});
    SysExLibrarianDialog dialog(librarian, timer, "SYX");
    dialog.show();
    auto* request = Find<QComboBox>(dialog, "request");
    // The front panel entry plus the one stored request.
    ASSERT_EQ(request->count(), 2);
    EXPECT_EQ(request->itemText(0), "<Front Panel>");
    auto* receive = Find<QPushButton>(dialog, "receive");
    request->setCurrentIndex(1);
    QTest::mouseClick(receive, Qt::LeftButton);
    EXPECT_EQ(receive->text(), "S&top");
    EXPECT_FALSE(Find<QPushButton>(dialog, "done")->isEnabled());
    // reject goes through done, which refuses while receiving, so the dialog stays visible.
    dialog.reject();  // Esc while receiving
    EXPECT_TRUE(dialog.isVisible());
    // Five captured bytes are set before the stop, so the status then reads 5 bytes.
    engine.captured = 5;
    QTest::mouseClick(receive, Qt::LeftButton);
    EXPECT_EQ(receive->text(), "&Receive");
    EXPECT_EQ(Find<QLabel>(dialog, "status")->text(), "5 bytes in buffer");
    EXPECT_EQ(engine.log[3], "send 3");  // the request, after the capture began
    QTest::mouseClick(Find<QPushButton>(dialog, "done"), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(SysExCustomizeDialog, AFaultyEntryKeepsTheListOnItAndOkWrites)
{
    SysExCustomize form({{"A", {0xF0, 1, 0xF7}}, {"B", {0xF0, 2, 0xF7}}}, SysExSettings{}, 2);
    MemorySettings store;
    SysExCustomizeDialog dialog(form, store);
    dialog.show();
    auto* list = Find<QTreeWidget>(dialog, "list");
    auto* sysEx = Find<QLineEdit>(dialog, "sysex");
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(1), "F001F7");
    // The fields start on entry A, its request spaced after each pair.
    EXPECT_EQ(sysEx->text(), "F0 01 F7 ");
    sysEx->selectAll();
    // "F0 4G" makes A faulty, so moving to row 1 is refused and the selection returns to row 0.
    QTest::keyClicks(sysEx, "F0 4G");
    list->setCurrentItem(list->topLevelItem(1));
    EXPECT_EQ(list->indexOfTopLevelItem(list->currentItem()), 0);
    sysEx->selectAll();
    // With valid text the move to B commits A's new request.
    QTest::keyClicks(sysEx, "F0 7F F7");
    list->setCurrentItem(list->topLevelItem(1));
    EXPECT_EQ(Find<QLineEdit>(dialog, "title")->text(), "B");
    // accept writes the list to the store, where A now holds F0 7F F7.
    dialog.accept();
    const std::vector<SysExRequest> list2 = ReadSysExRequests(store);
    ASSERT_EQ(list2.size(), 2u);
    EXPECT_EQ(list2[0].bytes, (std::vector<uint8_t>{0xF0, 0x7F, 0xF7}));
}

}  // namespace
}  // namespace kv
