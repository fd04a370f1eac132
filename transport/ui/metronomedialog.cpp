/*
 * Builds the MIDI Metronome dialog over a MetronomeForm: two click groups (note, channel,
 * velocity), the type with its port and record-only box, and the count-in with its own record-only
 * box. The constructor only reads the form to set the fields. Nothing is written back until
 * accept, which copies every field and then calls the form's Clamp, so Cancel leaves the form
 * untouched. The getters expose the widgets by the same indexes the constructor fills.
 */
#include "transport/ui/metronomedialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "controls/ui/kvspinbutton.h"
#include "transport/ui/spinfields.h"

namespace kv {

namespace {

using F = MetronomeForm;

}  // namespace

MetronomeDialog::MetronomeDialog(MetronomeForm& form, QWidget* parent) : QDialog(parent), m_form(form)
{
    setWindowTitle(QStringLiteral("MIDI Metronome"));
    auto* layout = new QVBoxLayout(this);

    // Each group's labels carry their own mnemonics, so that every field is
    // one key away.
    const char* const titles[2] = {"Accent Note", "Other Notes"};
    const char* const labels[2][3] = {{"&Note:", "&Channel:", "&Velocity:"},
                                      {"No&te:", "C&hannel:", "Ve&locity:"}};
    // Lets one loop build both groups; index 0 is the accent and 1 the other notes, matching
    // titles and labels.
    const MetronomeClick* clicks[2] = {&m_form.accent, &m_form.other};
    auto* clickRow = new QHBoxLayout;
    for (int which = 0; which < 2; ++which) {
        auto* group = new QGroupBox(QString::fromUtf8(titles[which]), this);
        auto* grid = new QGridLayout(group);
        const MetronomeClick& c = *clicks[which];
        // The spin ranges come from the form's own constants.
        m_click[which][0] = MakeNumberSpin(F::kMinNote, F::kMaxNote, c.note, 3, group);
        m_click[which][1] = MakeNumberSpin(F::kMinChannel, F::kMaxChannel, c.channel, 2, group);
        m_click[which][2] = MakeNumberSpin(F::kMinVelocity, F::kMaxVelocity, c.velocity, 3, group);
        for (int field = 0; field < 3; ++field) {
            // Field f goes in row f, with the label in column 0 and the spin in column 1.
            grid->addWidget(MakeBuddyLabel(labels[which][field], m_click[which][field], group), field, 0);
            grid->addWidget(m_click[which][field], field, 1);
        }
        clickRow->addWidget(group);
    }
    layout->addLayout(clickRow);

    auto* typeGroup = new QGroupBox(QStringLiteral("Metronome"), this);
    auto* typeLayout = new QGridLayout(typeGroup);
    // The button index is the form's type value: 0 Off, 1 On, 2 Accented.
    const char* const typeTexts[3] = {"O&ff", "&On", "&Accented"};
    for (int type = 0; type < 3; ++type) {
        m_types[type] = new QRadioButton(QString::fromUtf8(typeTexts[type]), typeGroup);
        typeLayout->addWidget(m_types[type], 0, type);
    }
    // A stored type outside 0..2 shows as Off.
    m_types[m_form.type >= 0 && m_form.type < 3 ? m_form.type : 0]->setChecked(true);
    m_port = MakeNumberSpin(F::kMinPort, F::kMaxPort, m_form.port, 2, typeGroup);
    typeLayout->addWidget(MakeBuddyLabel("&Port:", m_port, typeGroup), 1, 0);
    typeLayout->addWidget(m_port, 1, 1);
    m_recOnly = new QCheckBox(QStringLiteral("Only during &Record"), typeGroup);
    m_recOnly->setChecked(m_form.onlyDuringRecord);
    // Spans all three type columns, below the port.
    typeLayout->addWidget(m_recOnly, 2, 0, 1, 3);
    layout->addWidget(typeGroup);

    auto* countGroup = new QGroupBox(QStringLiteral("Count-in"), this);
    auto* countLayout = new QGridLayout(countGroup);
    m_countIn = MakeNumberSpin(F::kMinCountIn, F::kMaxCountIn, m_form.countIn, 2, countGroup);
    countLayout->addWidget(MakeBuddyLabel("&Measures:", m_countIn, countGroup), 0, 0);
    countLayout->addWidget(m_countIn, 0, 1);
    // Its mnemonic is D because R is already taken by the type group's record box.
    m_cntRec = new QCheckBox(QStringLiteral("Only &during Record"), countGroup);
    m_cntRec->setChecked(m_form.countInOnlyDuringRecord);
    countLayout->addWidget(m_cntRec, 1, 0, 1, 2);
    layout->addWidget(countGroup);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &MetronomeDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &MetronomeDialog::reject);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void MetronomeDialog::accept()
{
    MetronomeClick* clicks[2] = {&m_form.accent, &m_form.other};
    for (int which = 0; which < 2; ++which) {
        // Read back by the same [which][field] indexes the constructor filled.
        clicks[which]->note = m_click[which][0]->GetValue();
        clicks[which]->channel = m_click[which][1]->GetValue();
        clicks[which]->velocity = m_click[which][2]->GetValue();
    }
    // Exactly one button is checked from construction on, so the loop sets the type once.
    for (int type = 0; type < 3; ++type)
        if (m_types[type]->isChecked())
            m_form.type = type;
    m_form.port = m_port->GetValue();
    m_form.onlyDuringRecord = m_recOnly->isChecked();
    m_form.countIn = m_countIn->GetValue();
    m_form.countInOnlyDuringRecord = m_cntRec->isChecked();
    // Runs after every field is written, so the form sees the whole set before the dialog closes.
    m_form.Clamp();
    QDialog::accept();
}

}  // namespace kv
