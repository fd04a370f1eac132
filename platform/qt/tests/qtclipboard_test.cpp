#include "platform/qt/qtclipboard.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QMimeData>

#include "platform/qt/tests/testapp.h"
#include "platform/tests/clipboardcontract.h"

namespace kv {
namespace {

TEST(QtClipboard, KeepsTheFormatsOfTheLastCopy)
{
    test::TestApp();
    QtClipboard clipboard;
    test::CheckClipboardContract(clipboard);
}

// What another program put there, as the window system offers it.
TEST(QtClipboard, ReadsFormatsAnotherProgramOffered)
{
    test::TestApp();
    auto* data = new QMimeData;
    data->setText("C4 D4 E4");
    data->setData("Audio/MIDI", QByteArray("MThd\0\0\0\6", 8));
    QGuiApplication::clipboard()->setMimeData(data);

    QtClipboard clipboard;
    EXPECT_FALSE(clipboard.Has(kMimeSection));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(clipboard.Get(kMimeMidi, bytes));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{'M', 'T', 'h', 'd', 0, 0, 0, 6}));
    // Our own copy replaces the other program's text too.
    ASSERT_TRUE(clipboard.Put(kMimeSection, {1, 2}));
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasText());
}

}  // namespace
}  // namespace kv
