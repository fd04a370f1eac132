/*
 * Shows one check box per filter kind plus System Exclusive, all seeded from the form. Only accept
 * writes the marks back, so Cancel leaves the form unchanged.
 */
#include "transport/ui/recordfilterdialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace kv {

namespace {

// Captions indexed by kind; they must follow the same kind order as the form's recorded array.
const char* const kKindTexts[kFilterKindCount] = {
    "&Note Events",  "&Key Pressure",     "&Controller Change",
    "&Patch Change", "Channel P&ressure", "Pitch &Bend",
};

}  // namespace

RecordFilterDialog::RecordFilterDialog(RecordFilterForm& form, QWidget* parent)
    : QDialog(parent), m_form(form)
{
    setWindowTitle(QStringLiteral("MIDI Record Filter"));
    auto* layout = new QVBoxLayout(this);
    for (int kind = 0; kind < kFilterKindCount; ++kind) {
        m_kinds[kind] = new QCheckBox(QString::fromUtf8(kKindTexts[kind]), this);
        m_kinds[kind]->setChecked(m_form.recorded[kind]);
        layout->addWidget(m_kinds[kind]);
    }
    m_sysEx = new QCheckBox(QStringLiteral("&System Exclusive"), this);
    m_sysEx->setChecked(m_form.sysEx);
    layout->addWidget(m_sysEx);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &RecordFilterDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &RecordFilterDialog::reject);
    layout->addWidget(buttons);
    // SetFixedSize pins the dialog to its layout's size hint, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void RecordFilterDialog::accept()
{
    for (int kind = 0; kind < kFilterKindCount; ++kind)
        m_form.recorded[kind] = m_kinds[kind]->isChecked();
    m_form.sysEx = m_sysEx->isChecked();
    QDialog::accept();
}

}  // namespace kv
