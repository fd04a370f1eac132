/*
 * Runs the Track Quantize dialog over a QuantizeForm. Each control writes its change into the form
 * and then calls Refresh, which sets every control back from the form. This is how picking a note
 * value updates the ticks field and typing ticks updates the note choice. The length radio buttons
 * are refreshed with their group's signals blocked, so showing the form's choice does not feed
 * back into the form.
 */
#include "trackops/ui/quantizedialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "controls/ui/kvspinbutton.h"
#include "trackops/timingforms.h"
#include "trackops/ui/dialogparts.h"
#include "trackops/ui/formspin.h"

namespace kv {

QuantizeDialog::QuantizeDialog(QuantizeForm& form, QWidget* parent) : QDialog(parent), m_form(form)
{
    setWindowTitle(QString::fromUtf8(QuantizeForm::kTitle));

    // Made in the order Tab walks them.
    m_note = new QComboBox(this);
    m_note->setObjectName(QStringLiteral("noteValue"));
    // Entries are added in note order, so a combo index is the note index given to ChooseNote and
    // the entry that NoteEntry hands back to ShowEntry.
    for (int k = 0; k < kNoteValueCount; ++k)
        m_note->addItem(Qs(QuantizeForm::NoteText(k)));
    m_ticks = new FormSpin({.field = [this]() -> const NumberField& { return m_form.Ticks(); },
                            .set = [this](int64_t v) { m_form.SetTicks(v); }},
                           5, this);
    m_ticks->Spin()->setObjectName(QStringLiteral("ticks"));
    m_accuracy = new FormSpin({.field = [this]() -> const NumberField& { return m_form.Accuracy(); },
                               .set = [this](int64_t v) { m_form.SetAccuracy(v); }},
                              3, this);
    m_accuracy->Spin()->setObjectName(QStringLiteral("accuracy"));
    // Read once here; Refresh does not update it.
    auto* timebase = new QLabel(Qs(m_form.TimebaseText()), this);
    timebase->setObjectName(QStringLiteral("timebase"));

    auto* lengths = new QGroupBox(QStringLiteral("Note Lengths should be:"), this);
    auto* lengthsLayout = new QVBoxLayout(lengths);
    auto* group = new QButtonGroup(this);
    const char* texts[3][2] = {{"&Unaffected", "lengthsUnaffected"},
                               {"&Aligned (quantized too)", "lengthsAligned"},
                               {"&Equal to Time Interval", "lengthsEqual"}};
    for (int i = 0; i < 3; ++i) {
        m_lengths[i] = new QRadioButton(QString::fromUtf8(texts[i][0]), lengths);
        m_lengths[i]->setObjectName(QString::fromUtf8(texts[i][1]));
        // The button id is its index, which the toggled handler casts to QuantizeLengths and
        // Refresh matches against the form's value.
        group->addButton(m_lengths[i], i);
        lengthsLayout->addWidget(m_lengths[i]);
    }
    m_region = MakeRegionBox(this);
    QDialogButtonBox* buttons = MakeButtons(this);

    auto* grid = new QGridLayout;
    grid->addWidget(BuddyLabel("&Quantize to:", m_note, this), 0, 0);
    grid->addWidget(m_note, 0, 1);
    grid->addWidget(BuddyLabel("or (&ticks):", m_ticks->Spin(), this), 0, 2);
    grid->addWidget(m_ticks->Spin(), 0, 3);
    grid->addWidget(BuddyLabel("A&ccuracy %:", m_accuracy->Spin(), this), 1, 0);
    // Aligned left so the fixed-width field sits under the start of the note box instead of being
    // centred in the column.
    grid->addWidget(m_accuracy->Spin(), 1, 1, Qt::AlignLeft);
    grid->addWidget(timebase, 2, 0, 1, 4);
    grid->addWidget(lengths, 3, 0, 1, 4);
    grid->addWidget(BuddyLabel("&Region:", m_region, this), 4, 0);
    grid->addWidget(m_region, 4, 1, 1, 3, Qt::AlignLeft);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_note, &QComboBox::currentIndexChanged, this, [this](int entry) {
        m_form.ChooseNote(entry);
        Refresh();
    });
    connect(m_ticks, &FormSpin::changed, this, &QuantizeDialog::Refresh);
    connect(m_accuracy, &FormSpin::changed, this, &QuantizeDialog::Refresh);
    // idToggled fires twice per change, once for the button that clears (on false) and once for
    // the one checked; only the second is acted on.
    connect(group, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (!on)
            return;
        m_form.SetLengths(QuantizeLengths(id));
        Refresh();
    });
    connect(m_region, &QComboBox::currentIndexChanged, this, [this](int entry) {
        m_form.SetRegion(RegionFromIndex(entry));
        Refresh();
    });
    // Called once after all the connections so the controls start from the form.
    Refresh();
}

void QuantizeDialog::Refresh()
{
    ShowEntry(m_note, m_form.NoteEntry());
    m_ticks->Refresh();
    m_accuracy->Refresh();
    {
        // Without the blocker, checking the form's choice would emit idToggled and re-enter
        // SetLengths and Refresh.
        const QSignalBlocker blocker(m_lengths[0]->group());
        ShowChoice({m_lengths[0], m_lengths[1], m_lengths[2]}, int(m_form.Lengths()));
    }
    ShowEntry(m_region, int(m_form.GetRegion()));
}

}  // namespace kv
