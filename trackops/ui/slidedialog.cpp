#include "trackops/ui/slidedialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "controls/ui/kvspinbutton.h"
#include "trackops/slideform.h"
#include "trackops/ui/dialogparts.h"
#include "trackops/ui/formspin.h"

namespace kv {

SlideDialog::SlideDialog(SlideForm& form, QWidget* parent) : QDialog(parent), m_form(form)
{
    setWindowTitle(QString::fromUtf8(SlideForm::kTitle));

    for (const SlideForm::Which which : {SlideForm::kFrom, SlideForm::kTo}) {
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
    m_time[SlideForm::kFrom]->Spin()->setObjectName(QStringLiteral("slideFrom"));
    m_time[SlideForm::kTo]->Spin()->setObjectName(QStringLiteral("slideTo"));
    QDialogButtonBox* buttons = MakeButtons(this);

    auto* fields = new QFormLayout;
    fields->addRow(BuddyLabel("&Slide Events Starting at:", m_time[SlideForm::kFrom]->Spin(), this),
                   m_time[SlideForm::kFrom]->Spin());
    fields->addRow(BuddyLabel("Slide to &New Time:", m_time[SlideForm::kTo]->Spin(), this),
                   m_time[SlideForm::kTo]->Spin());
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addStretch();
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    for (FormSpin* field : m_time)
        connect(field, &FormSpin::changed, this, &SlideDialog::Refresh);
    Refresh();
}

void SlideDialog::Refresh()
{
    for (FormSpin* field : m_time)
        field->Refresh();
}

}  // namespace kv
