#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "trackops/adjustments.h"
#include "trackops/ui/adjustmentsdialog.h"
#include "trackops/ui/changedialog.h"
#include "trackops/ui/humanizedialog.h"
#include "trackops/ui/quantizedialog.h"
#include "trackops/ui/slidedialog.h"
#include "trackops/ui/swingdialog.h"
#include "trackops/ui/tests/dialogtesting.h"
#include "trackops/ui/transformdialog.h"
#include "trackops/ui/transposedialog.h"

namespace kv {
namespace {

using test::Control;

// The forms of the eight dialogs, made by the case that shows one.
struct Forms : test::DialogFixture {
    Forms() { Set(1, {test::Note(0, 60)}); }
    std::unique_ptr<QuantizeForm> quantize;
    std::unique_ptr<HumanizeForm> humanize;
    std::unique_ptr<SwingForm> swing;
    std::unique_ptr<TransposeForm> transpose;
    std::unique_ptr<TransformForm> transform;
    std::unique_ptr<SlideForm> slide;
    std::unique_ptr<ChangeForm> change;
    std::unique_ptr<AdjustForm> adjust;
};

struct DialogCase {
    const char* title;
    std::function<std::unique_ptr<QDialog>(Forms&)> make;
    // Each label with a mnemonic, and the object name of the field it leads
    // to; radio buttons and check boxes carry their own.
    std::map<QString, QString> labels;
};

const std::vector<DialogCase>& Cases()
{
    static const std::vector<DialogCase> cases = {
        {"Track Quantize",
         [](Forms& f) {
             f.quantize = std::make_unique<QuantizeForm>(f.state, 120);
             return std::make_unique<QuantizeDialog>(*f.quantize);
         },
         {{"&Quantize to:", "noteValue"},
          {"or (&ticks):", "ticks"},
          {"A&ccuracy %:", "accuracy"},
          {"&Region:", "region"}}},
        {"Track Humanize",
         [](Forms& f) {
             f.humanize = std::make_unique<HumanizeForm>(f.state, 120);
             return std::make_unique<HumanizeDialog>(*f.humanize);
         },
         {{"&Start Time (ticks):", "startTime"},
          {"&Velocity:", "velocity"},
          {"Note &Length (ticks):", "length"},
          {"&Region:", "region"}}},
        {"Track Swing",
         [](Forms& f) {
             f.swing = std::make_unique<SwingForm>(f.state, 120);
             return std::make_unique<SwingDialog>(*f.swing);
         },
         {{"&Swing Percentage:", "percent"},
          {"&Based on:", "noteValue"},
          {"or (ticks):", "ticks"},
          {"&Region:", "region"}}},
        {"Track Transpose",
         [](Forms& f) {
             f.transpose = std::make_unique<TransposeForm>(f.state, *f.song);
             return std::make_unique<TransposeDialog>(*f.transpose);
         },
         {{"&Song Key:", "key"}, {"Number of &Tones:", "tones"}, {"&Region:", "region"}}},
        {"Track Transform",
         [](Forms& f) {
             f.state.transform.what = TransformWhat::kController;
             f.transform = std::make_unique<TransformForm>(f.state, f.Time());
             return std::make_unique<TransformDialog>(*f.transform);
         },
         {{"&Transform:", "what"},
          {"&Controller:", "controller"},
          {"&Adding/Subtracting:", "add"},
          {"&Multiplying by:", "multiply"},
          {"&Dividing by:", "divide"},
          {"&finally Add/Subtract:", "finalAdd"},
          {"&Region:", "region"}}},
        {"Track Slide",
         [](Forms& f) {
             f.slide = std::make_unique<SlideForm>(*f.song, f.Time());
             return std::make_unique<SlideDialog>(*f.slide);
         },
         {{"&Slide Events Starting at:", "slideFrom"}, {"Slide to &New Time:", "slideTo"}}},
        {"Track Change",
         [](Forms& f) {
             f.state.changeWhat = ChangeWhat::kEventType;
             f.change = std::make_unique<ChangeForm>(f.state, f.Time(), 1);
             return std::make_unique<ChangeDialog>(*f.change);
         },
         {{"&Change:", "what"},
          {"&Original Value:", "oldValue"},
          {"&New Value:", "newValue"},
          {"for &Key:", "extra"},
          {"&Region:", "region"}}},
        {"Track Adjustments",
         [](Forms& f) {
             f.adjust = std::make_unique<AdjustForm>(*f.song, f.Time(), 1);
             return std::make_unique<AdjustmentsDialog>(*f.adjust);
         },
         {{"&Velocity Adjust by:", "velocity"},
          {"&Semitones to Transpose:", "transpose"},
          {"Initial &Delay Time:", "delay"},
          {"Number of &Loops:", "loops"}}},
    };
    return cases;
}

// The letter after "&" in a text; 0 for none.
QChar Mnemonic(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == QLatin1Char('&'))
            return text[i + 1] == QLatin1Char('&') ? (++i, QChar()) : text[i + 1].toLower();
    }
    return QChar();
}

// Every label leads to its field, and no two mnemonics of a dialog share a
// letter, the buttons' (Help added as the help system adds it) included.
TEST(TrackDialogs, TitlesLabelsAndMnemonics)
{
    for (const DialogCase& c : Cases()) {
        SCOPED_TRACE(c.title);
        Forms forms;
        const std::unique_ptr<QDialog> dialog = c.make(forms);
        EXPECT_EQ(dialog->windowTitle(), c.title);

        std::map<QString, QString> labels;
        std::map<QChar, QString> letters;
        auto claim = [&letters](const QString& text) {
            const QChar letter = Mnemonic(text);
            if (letter.isNull())
                return;
            const auto [it, fresh] = letters.emplace(letter, text);
            EXPECT_TRUE(fresh) << text.toStdString() << " and " << it->second.toStdString() << " share "
                               << QString(letter).toStdString();
        };
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            if (label->buddy() == nullptr)
                continue;
            labels[label->text()] = label->buddy()->objectName();
            claim(label->text());
        }
        EXPECT_EQ(labels, c.labels);
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        buttons->addButton(QDialogButtonBox::Help);
        for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
            claim(button->text());
    }
}

// Esc cancels and Enter confirms wherever the focus is.
TEST(TrackDialogs, EnterIsOkEscIsCancel)
{
    for (const DialogCase& c : Cases()) {
        SCOPED_TRACE(c.title);
        for (const bool ok : {true, false}) {
            Forms forms;
            const std::unique_ptr<QDialog> dialog = c.make(forms);
            ASSERT_TRUE(test::ShowActive(*dialog));
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            QTest::keyClick(focus, ok ? Qt::Key_Return : Qt::Key_Escape);
            EXPECT_FALSE(dialog->isVisible());
            EXPECT_EQ(dialog->result(), ok ? QDialog::Accepted : QDialog::Rejected);
        }
    }
}

}  // namespace
}  // namespace kv
