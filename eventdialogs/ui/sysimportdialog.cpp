/*
 * Shows the import dialog's two time fields, the first event's time and the gap between events, as
 * spins bound to one SysExImportForm by index. Any change in either spin refreshes both, so each
 * shows what the form now holds. The Refresh call at the end of the constructor loads their first
 * text.
 */
#include "eventdialogs/ui/sysimportdialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "controls/ui/kvspinbutton.h"
#include "eventdialogs/sysimportform.h"
#include "trackops/ui/dialogparts.h"
#include "trackops/ui/formspin.h"

namespace kv {

SysExImportDialog::SysExImportDialog(SysExImportForm& form, QWidget* parent) : QDialog(parent), m_form(form)
{
    setWindowTitle(QString::fromUtf8(SysExImportForm::kTitle));
    m_time[SysExImportForm::kFirst] = TimeSpin(m_form, SysExImportForm::kFirst, "firstTime", this);
    m_time[SysExImportForm::kInterval] = TimeSpin(m_form, SysExImportForm::kInterval, "interval", this);
    QDialogButtonBox* buttons = MakeButtons(this);

    auto* fields = new QFormLayout;
    fields->addRow(BuddyLabel("Time for &First Event:", m_time[SysExImportForm::kFirst]->Spin(), this),
                   m_time[SysExImportForm::kFirst]->Spin());
    fields->addRow(BuddyLabel("&Time between Events:", m_time[SysExImportForm::kInterval]->Spin(), this),
                   m_time[SysExImportForm::kInterval]->Spin());
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addStretch();
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Either spin's change refreshes both.
    for (FormSpin* field : m_time)
        connect(field, &FormSpin::changed, this, &SysExImportDialog::Refresh);
    Refresh();
}

void SysExImportDialog::Refresh()
{
    for (FormSpin* field : m_time)
        field->Refresh();
}

}  // namespace kv
