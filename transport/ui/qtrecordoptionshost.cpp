/*
 * Runs each recording-options dialog modally over m_parent on the caller's form and returns true
 * only on Accepted. Each dialog lives on the stack and is destroyed on return.
 */
#include "transport/ui/qtrecordoptionshost.h"

#include "transport/ui/inputremapdialog.h"
#include "transport/ui/metronomedialog.h"
#include "transport/ui/punchindialog.h"
#include "transport/ui/recordfilterdialog.h"

namespace kv {

bool QtRecordOptionsHost::RunRecordFilter(RecordFilterForm& form)
{
    RecordFilterDialog dialog(form, m_parent);
    return dialog.exec() == QDialog::Accepted;
}

bool QtRecordOptionsHost::RunInputRemap(InputRemapForm& form)
{
    InputRemapDialog dialog(form, m_parent);
    return dialog.exec() == QDialog::Accepted;
}

bool QtRecordOptionsHost::RunMetronome(MetronomeForm& form)
{
    MetronomeDialog dialog(form, m_parent);
    return dialog.exec() == QDialog::Accepted;
}

bool QtRecordOptionsHost::RunPunchIn(PunchInForm& form)
{
    // m_params is called on every run, so the punch times use the time format current when the
    // dialog opens.
    PunchInDialog dialog(form, m_params(), m_parent);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace kv
