/*
 * Builds the Track Swing dialog over a SwingForm. The percent and ticks fields are FormSpins with
 * only field and set hooks. The note combo, the durations box and the region combo each write into
 * the form through a lambda, then call Refresh. Refresh reads every control back from the form.
 * This is what couples the note value to the ticks: choosing a note re-shows the form's ticks, and
 * editing the ticks re-shows the form's NoteEntry.
 */
#include "trackops/ui/swingdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "controls/ui/kvspinbutton.h"
#include "trackops/timingforms.h"
#include "trackops/ui/dialogparts.h"
#include "trackops/ui/formspin.h"

namespace kv {

SwingDialog::SwingDialog(SwingForm& form, QWidget* parent) : QDialog(parent), m_form(form)
{
    setWindowTitle(QString::fromUtf8(SwingForm::kTitle));

    // Three characters wide; the field reads from and writes to the form's percent.
    m_percent = new FormSpin({.field = [this]() -> const NumberField& { return m_form.Percent(); },
                              .set = [this](int64_t v) { m_form.SetPercent(v); }},
                             3, this);
    m_percent->Spin()->setObjectName(QStringLiteral("percent"));
    m_note = new QComboBox(this);
    m_note->setObjectName(QStringLiteral("noteValue"));
    // The combo's index is the entry number that ChooseNote receives.
    for (int k = 0; k < kNoteValueCount; ++k)
        m_note->addItem(Qs(SwingForm::NoteText(k)));
    // Five characters wide. A change here triggers Refresh, which also re-shows the note entry the
    // form derives.
    m_ticks = new FormSpin({.field = [this]() -> const NumberField& { return m_form.Ticks(); },
                            .set = [this](int64_t v) { m_form.SetTicks(v); }},
                           5, this);
    m_ticks->Spin()->setObjectName(QStringLiteral("ticks"));
    m_durations = new QCheckBox(QStringLiteral("Swing Note &Durations"), this);
    m_durations->setObjectName(QStringLiteral("durations"));
    // Writes map the combo index through RegionFromIndex, and reads show int(GetRegion()), so the
    // combo's order must match the Region values.
    m_region = MakeRegionBox(this);
    QDialogButtonBox* buttons = MakeButtons(this);

    auto* grid = new QGridLayout;
    grid->addWidget(BuddyLabel("&Swing Percentage:", m_percent->Spin(), this), 0, 0);
    grid->addWidget(m_percent->Spin(), 0, 1, Qt::AlignLeft);
    grid->addWidget(BuddyLabel("&Based on:", m_note, this), 1, 0);
    grid->addWidget(m_note, 1, 1);
    // This label has no mnemonic, so the ticks field is reached only by Tab or the mouse.
    grid->addWidget(BuddyLabel("or (ticks):", m_ticks->Spin(), this), 1, 2);
    grid->addWidget(m_ticks->Spin(), 1, 3);
    grid->addWidget(m_durations, 2, 0, 1, 4);
    grid->addWidget(BuddyLabel("&Region:", m_region, this), 3, 0);
    grid->addWidget(m_region, 3, 1, 1, 3, Qt::AlignLeft);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_percent, &FormSpin::changed, this, &SwingDialog::Refresh);
    connect(m_note, &QComboBox::currentIndexChanged, this, [this](int entry) {
        m_form.ChooseNote(entry);
        Refresh();
    });
    connect(m_ticks, &FormSpin::changed, this, &SwingDialog::Refresh);
    connect(m_durations, &QCheckBox::toggled, this, [this](bool on) {
        m_form.SetDurations(on);
        Refresh();
    });
    connect(m_region, &QComboBox::currentIndexChanged, this, [this](int entry) {
        m_form.SetRegion(RegionFromIndex(entry));
        Refresh();
    });
    Refresh();
}

void SwingDialog::Refresh()
{
    m_percent->Refresh();
    ShowEntry(m_note, m_form.NoteEntry());
    m_ticks->Refresh();
    {
        // Keeps setChecked from emitting toggled, which would call SetDurations and Refresh again
        // from inside Refresh.
        const QSignalBlocker blocker(m_durations);
        m_durations->setChecked(m_form.Durations());
    }
    ShowEntry(m_region, int(m_form.GetRegion()));
}

}  // namespace kv
