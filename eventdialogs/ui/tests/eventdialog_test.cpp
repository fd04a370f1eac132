// The event dialogs' skins offscreen: what is typed reaches the form, and OK
// keeps the dialog open when the form refuses.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "controls/ui/kvspinbutton.h"
#include "controls/ui/tests/qtapp.h"
#include "eventdialogs/ui/eventdialogs.h"
#include "files/tests/wavebuilder.h"
#include "song/song.h"
#include "trackops/tests/trackopsfixture.h"

namespace kv {
namespace {

using test::Ev;
using test::OpsFixture;

void PressOk(QDialog& dialog)
{
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
}

// A typing slip in the bytes says 224 and keeps the dialog and the text;
// mended, OK closes it with the bytes.
TEST(EventDialog, SysExWithAnIllegalCharacterStaysOpen)
{
    OpsFixture f;
    f.Set(1, {});
    EventForm form(*f.song, 1, Ev(0, 0xF0, 0xF0), {0x43, 0xF7}, true, false, 1);
    EventDialog dialog(form, f.messages);
    dialog.show();
    auto* text = dialog.findChild<QPlainTextEdit*>("sysex");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->toPlainText(), "43 F7");
    text->setPlainText("43 1G F7");
    PressOk(dialog);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(f.messages.numbers(), std::vector<int>{224});
    EXPECT_EQ(text->toPlainText(), "43 1G F7");
    text->setPlainText("43 10 F7");
    PressOk(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(form.Payload(), (std::vector<uint8_t>{0x43, 0x10, 0xF7}));
}

// The time signature's numerator sets the clicks field as it is typed; the
// Shift checkbox is off and disabled for an Insert.
TEST(EventDialog, NumeratorSetsTheClicksShown)
{
    OpsFixture f;
    f.Set(0, {});
    EventForm form(*f.song, 0, Ev(0, 0x10, 4, 2, 4), {}, false, false, 1);
    EventDialog dialog(form, f.messages);
    dialog.show();
    auto* numerator = dialog.findChild<KVSpinButton*>("numerator");
    ASSERT_NE(numerator, nullptr);
    numerator->Edit()->selectAll();
    QTest::keyClicks(numerator->Edit(), "6");
    EXPECT_EQ(form.Number(EventField::kClicks).value, 2);
    EXPECT_EQ(dialog.findChild<KVSpinButton*>("clicks")->Edit()->text(), "2");
    EXPECT_FALSE(dialog.findChild<QCheckBox*>("shiftFollowing")->isEnabled());
}

// The Wave dialog from the keyboard: the arrows move through the waves and
// onto the load row, whose line shows and which leaves Listen, Copy, Save and
// OK disabled; a typed name reaches the wave on OK.
TEST(EventDialog, WaveDialogFromTheKeyboard)
{
    OpsFixture f;
    f.Set(1, {});
    for (const char* name : {"kick.wav", "snare.wav"}) {
        WaveEntry w;
        w.name = name;
        w.format = test::FmtBody(1, 1, 8000, 8);
        w.samples.assign(8000, 0x80);
        f.song->waves.waves.push_back(w);
        f.song->waves.waves.back().duration = WaveDuration(w);
    }
    EventForm form(*f.song, 1, Ev(0, 0x40, 0, 0, 0), {}, true, false, 1);
    form.AttachWaves(std::make_unique<WaveForm>(*f.song, 0, f.messages, nullptr, nullptr));
    EventDialog dialog(form, f.messages);
    dialog.show();
    auto* list = dialog.findChild<QListWidget*>("waves");
    auto* line = dialog.findChild<QLabel*>("line");
    auto* name = dialog.findChild<QLineEdit*>("name");
    QPushButton* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    ASSERT_TRUE(list && line && name);
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(line->text(), "1.00 seconds, 8000 bytes");
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(name->text(), "snare.wav");
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(line->text(), "Add a new WAVE file");
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_FALSE(dialog.findChild<QPushButton*>("listen")->isEnabled());
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_TRUE(ok->isEnabled());
    name->selectAll();
    QTest::keyClicks(name, "snare 2");
    PressOk(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(form.Result().value, 1);
    EXPECT_EQ(f.song->waves.waves[1].name, "snare 2");
}

}  // namespace
}  // namespace kv
