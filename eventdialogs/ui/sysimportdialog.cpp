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
    for (const SysExImportForm::Which which : {SysExImportForm::kFirst, SysExImportForm::kInterval}) {
        FieldAccess access{
            .field = [this, which]() -> const NumberField& { return m_form.Time(which); },
            .set = [this, which](int64_t tick) { m_form.SetTime(which, tick); },
            .text = [this, which] { return m_form.TimeText(which); },
            .read = [this, which](std::string_view text) { return m_form.SetTimeText(which, text); },
            .stepAt = [this, which](std::string_view text, size_t caret,
                                    int step) { return m_form.StepTime(which, text, caret, step); },
        };
        m_time[which] = new FormSpin(std::move(access), kTimeChars, this);
    }
    m_time[SysExImportForm::kFirst]->Spin()->setObjectName(QStringLiteral("firstTime"));
    m_time[SysExImportForm::kInterval]->Spin()->setObjectName(QStringLiteral("interval"));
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
