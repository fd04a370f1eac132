/*
 * Builds the MIDI Input Remap dialog over an InputRemapForm: three radio choices and sixteen
 * channel fields. The choices drive ShowEnabling through their toggled signal, which writes the
 * chosen mode into the form at once and enables the fields only for the mode the form accepts.
 * accept copies the field values back through SetChannel.
 */
#include "transport/ui/inputremapdialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "controls/ui/kvspinbutton.h"
#include "transport/ui/spinfields.h"

namespace kv {

InputRemapDialog::InputRemapDialog(InputRemapForm& form, QWidget* parent) : QDialog(parent), m_form(form)
{
    setWindowTitle(QStringLiteral("MIDI Input Remap"));
    auto* layout = new QVBoxLayout(this);
    const char* const texts[3] = {"&Pass through unchanged", "&Follow currently selected track",
                                  "&Remap channels as follows:"};
    for (int mode = 0; mode < 3; ++mode) {
        m_choices[mode] = new QRadioButton(QString::fromUtf8(texts[mode]), this);
        layout->addWidget(m_choices[mode]);
        // Connected before any choice is checked, so the initial check below already goes through
        // ShowEnabling.
        connect(m_choices[mode], &QRadioButton::toggled, this, &InputRemapDialog::ShowEnabling);
    }
    // Incoming channels 1..8 in the left pair of columns, 9..16 in the right.
    auto* grid = new QGridLayout;
    for (int i = 0; i < 16; ++i) {
        m_channels[i] = MakeNumberSpin(InputRemapForm::kFirstChannel, InputRemapForm::kLastChannel,
                                       m_form.channels[i], 2, this);
        m_channels[i]->setObjectName(QStringLiteral("channel%1").arg(i + 1));
        auto* label =
            MakeBuddyLabel(QStringLiteral("%1 to").arg(i + 1).toUtf8().constData(), m_channels[i], this);
        // Row i % 8, with the label in column (i / 8) * 2. For example, i = 10 (channel 11) lands
        // in row 2, columns 2 and 3.
        grid->addWidget(label, i % 8, (i / 8) * 2, Qt::AlignRight);
        grid->addWidget(m_channels[i], i % 8, (i / 8) * 2 + 1);
    }
    layout->addLayout(grid);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &InputRemapDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &InputRemapDialog::reject);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // A stored mode outside 0..2 shows as pass through.
    m_choices[m_form.mode >= 0 && m_form.mode < 3 ? m_form.mode : 0]->setChecked(true);
    ShowEnabling();
}

void InputRemapDialog::ShowEnabling()
{
    // The form's mode follows every toggle, before OK or Cancel.
    for (int mode = 0; mode < 3; ++mode)
        if (m_choices[mode]->isChecked())
            m_form.mode = mode;
    for (KVSpinButton* spin : m_channels)
        spin->setEnabled(m_form.ChannelsEnabled());
}

void InputRemapDialog::accept()
{
    ShowEnabling();
    // Field i holds incoming channel i + 1.
    for (int i = 0; i < 16; ++i)
        m_form.SetChannel(i, m_channels[i]->GetValue());
    QDialog::accept();
}

}  // namespace kv
