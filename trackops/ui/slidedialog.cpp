/*
 * Builds the Track Slide dialog: two time fields made by TimeSpin over the SlideForm's From and
 * To, followed by the buttons from MakeButtons. A change to either field refreshes both from the
 * form, which holds all the values.
 */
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

    // Each field is stored at its form index, kFrom or kTo, so m_time[i] always matches form end
    // i.
    m_time[SlideForm::kFrom] = TimeSpin(m_form, SlideForm::kFrom, "slideFrom", this);
    m_time[SlideForm::kTo] = TimeSpin(m_form, SlideForm::kTo, "slideTo", this);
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

    // Either field's change refreshes both, because Refresh re-reads both from the form.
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
