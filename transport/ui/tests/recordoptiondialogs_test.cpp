/*
 * Tests the record filter, input remap, metronome and punch-in dialogs. Each test builds a form
 * from default settings or a new song, drives the widgets, calls accept and checks what reached
 * the form or the settings. Each also checks that no two labels, check boxes or radio buttons
 * share a mnemonic key. Numbers are typed straight into the spin's edit, and the dialogs read them
 * on accept.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "controls/ui/kvspinbutton.h"
#include "document/tests/docfixture.h"
#include "settings/settings.h"
#include "song/mapbuild.h"
#include "song/song.h"
#include "song/timetext.h"
#include "transport/ui/inputremapdialog.h"
#include "transport/ui/metronomedialog.h"
#include "transport/ui/punchindialog.h"
#include "transport/ui/recordfilterdialog.h"
#include "transport/ui/spinfields.h"

namespace kv {
namespace {

// Every mnemonic of a dialog reaches one control only.
void ExpectDistinctMnemonics(QDialog& dialog)
{
    // Maps each lower-cased mnemonic key to the first text that used it, so a repeat can name both
    // texts.
    std::map<QChar, QString> seen;
    auto check = [&](const QString& text) {
        const int amp = text.indexOf(QLatin1Char('&'));
        // Only the first ampersand counts; text without one, or ending in one, has no key.
        if (amp < 0 || amp + 1 >= text.size())
            return;
        const QChar key = text[amp + 1].toLower();
        EXPECT_TRUE(seen.emplace(key, text).second)
            << text.toStdString() << " and " << seen[key].toStdString() << " share a key";
    };
    // Among buttons only check boxes and radio buttons are checked; push buttons are left out.
    for (QAbstractButton* b : dialog.findChildren<QAbstractButton*>())
        if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b))
            check(b->text());
    for (QLabel* l : dialog.findChildren<QLabel*>())
        check(l->text());
}

void Type(KVSpinButton* spin, const QString& text)
{
    // setText does not emit textEdited, so this only changes the text that the dialog reads on
    // accept.
    spin->Edit()->setText(text);
}

TEST(RecordOptionDialogs, RecordFilterShowsAndWritesTheBoxes)
{
    Settings s;
    RecordFilterForm form = RecordFilterForm::FromSettings(s);
    RecordFilterDialog dialog(form);
    ExpectDistinctMnemonics(dialog);
    EXPECT_TRUE(dialog.KindBox(kFilterNotes)->isChecked());
    EXPECT_FALSE(dialog.KindBox(kFilterPitchBend)->isChecked());
    dialog.KindBox(kFilterNotes)->setChecked(false);
    dialog.KindBox(kFilterPitchBend)->setChecked(true);
    dialog.SysExBox()->setChecked(true);
    dialog.accept();
    EXPECT_EQ(form.Mask(), 2 + 4 + 32);
    EXPECT_TRUE(form.sysEx);
}

TEST(RecordOptionDialogs, InputRemapChannelsOnlyForTheThirdChoice)
{
    Settings s;
    InputRemapForm form = InputRemapForm::FromSettings(s);
    InputRemapDialog dialog(form);
    ExpectDistinctMnemonics(dialog);
    EXPECT_TRUE(dialog.Choice(kRemapPassThrough)->isChecked());
    EXPECT_FALSE(dialog.ChannelSpin(0)->isEnabled());
    dialog.Choice(kRemapByTable)->setChecked(true);
    EXPECT_TRUE(dialog.ChannelSpin(15)->isEnabled());
    Type(dialog.ChannelSpin(0), QStringLiteral("5"));
    // 40 is beyond the 16 channels; the next check shows it stored as 16.
    Type(dialog.ChannelSpin(1), QStringLiteral("40"));  // beyond 16
    dialog.accept();
    EXPECT_EQ(form.mode, kRemapByTable);
    EXPECT_EQ(form.channels[0], 5);
    EXPECT_EQ(form.channels[1], 16);
    // A row left untouched keeps the value it was read with from the settings.
    EXPECT_EQ(form.channels[2], 3);
}

TEST(RecordOptionDialogs, MetronomeWritesEveryField)
{
    Settings s;
    MetronomeForm form = MetronomeForm::FromSettings(s);
    MetronomeDialog dialog(form);
    ExpectDistinctMnemonics(dialog);
    EXPECT_TRUE(dialog.TypeButton(kMetronomeOff)->isChecked());
    EXPECT_EQ(dialog.ClickSpin(0, 1)->GetValue(), 10);  // channel 10 shown from 1
    Type(dialog.ClickSpin(1, 0), QStringLiteral("60"));
    Type(dialog.PortSpin(), QStringLiteral("2"));
    Type(dialog.CountInSpin(), QStringLiteral("2"));
    dialog.TypeButton(kMetronomeAccented)->setChecked(true);
    dialog.RecordOnlyBox()->setChecked(true);
    dialog.accept();
    form.Store(s);
    EXPECT_EQ(s.metNt2, 60);
    // The port is shown from 1, so the typed 2 is stored as 1.
    EXPECT_EQ(s.metPort, 1);
    EXPECT_EQ(s.countIn, 2);
    EXPECT_EQ(s.metro, kMetronomeAccented);
    EXPECT_TRUE(s.recOnly);
    // The unchanged first click channel, shown as 10, is stored as 9.
    EXPECT_EQ(s.metCh1, 9);
}

TEST(RecordOptionDialogs, PunchInOkFollowsTheTimesAndKeepsTheSelection)
{
    test::DocFixture f;
    f.doc->OnNewDocument();
    Song& song = f.doc->song();
    song.trackCount = 3;
    // Only track 2 is punched, so only its row starts selected.
    song.tracks[2].punchFlag = 1;
    song.from = 0;
    song.to = 480;
    PunchInForm form = PunchInForm::FromSong(song);
    const TimeParams params = TimeParamsOf(song);
    PunchInDialog dialog(form, params);
    ExpectDistinctMnemonics(dialog);
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    EXPECT_TRUE(dialog.TrackList()->item(2)->isSelected());
    EXPECT_FALSE(dialog.TrackList()->item(1)->isSelected());

    // Typing a punch-out before the punch-in greys OK, and Enter is refused.
    QLineEdit* out = dialog.PunchOutField()->Spin()->Edit();
    out->setText(QString::fromStdString(FormatTime(params, 0, true)));
    // setText does not emit textEdited, so it is emitted by hand; TimeSpin passes it on as
    // changed, which makes the dialog check the times.
    emit out->textEdited(out->text());
    // A punch-out equal to the punch-in, both 0 here, already greys OK.
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    dialog.accept();
    // accept with OK grey leaves the dialog unaccepted, so its result stays Rejected.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);

    // The Up key on the measure moves punch out a measure on, and OK is
    // available again.
    out->setCursorPosition(0);
    // The caret at 0 lies on the measure part, so Up steps the measure: the time moves from 0 to
    // 480 ticks.
    QTest::keyClick(out, Qt::Key_Up);
    EXPECT_EQ(dialog.PunchOutField()->Value(), 480);
    EXPECT_TRUE(dialog.OkButton()->isEnabled());

    out->setText(QString::fromStdString(FormatTime(params, 960, true)));
    emit out->textEdited(out->text());
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    // Selecting track 1 adds it to track 2's selection; form.punched then shows tracks 1 and 2
    // punched.
    dialog.TrackList()->item(1)->setSelected(true);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(form.punchIn, 0);
    EXPECT_EQ(form.punchOut, 960);
    EXPECT_EQ(form.punched, (std::vector<bool>{false, true, true}));
}

}  // namespace
}  // namespace kv
