/*
 * Builds the transform dialog over a TransformForm, which holds every value while the widgets hold
 * none of their own. Each control writes its change into the form and then calls Refresh, which
 * reads every control back from the form, so one choice can reset other fields. The adding fields
 * reach the form through FieldAccess lambdas for text, parsing, stepping and validity, while
 * multiply and divide get only a getter and a setter. accept keeps the dialog open while an adding
 * field's text is no value.
 */
#include "trackops/ui/transformdialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "controls/ui/kvspinbutton.h"
#include "trackops/transformform.h"
#include "trackops/ui/dialogparts.h"
#include "trackops/ui/formspin.h"

namespace kv {

namespace {

// "-9999:999", the widest length an adding field shows.
constexpr int kAddChars = 9;

}  // namespace

TransformDialog::TransformDialog(TransformForm& form, QWidget* parent) : QDialog(parent), m_form(form)
{
    setWindowTitle(QString::fromUtf8(TransformForm::kTitle));

    m_what = new QComboBox(this);
    m_what->setObjectName(QStringLiteral("what"));
    // The entries follow TransformWhat, so a combo index converts straight to the enum in the
    // handler below.
    for (int w = 0; w < kTransformWhatCount; ++w)
        m_what->addItem(Qs(TransformForm::WhatText(w)));
    m_controller = new QComboBox(this);
    m_controller->setObjectName(QStringLiteral("controller"));
    // One entry per controller number, 0 to 127; the index is the number handed to SetController.
    for (int n = 0; n < 128; ++n)
        m_controller->addItem(Qs(TransformForm::ControllerText(n)));
    // Starts empty; Refresh sets its text from the form's ControllerLabel on every change.
    m_controllerLabel = BuddyLabel("", m_controller, this);
    // Wide enough for the label whenever it shows.
    m_controllerLabel->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("Controller:")));

    // Made in the order Tab walks them, as they stand in the dialog.
    const auto addField = [this](TransformForm::AddField which, const char* name) {
        // Each lambda captures which, so one builder serves both adding fields; step and fineStep
        // differ only in the last argument to StepAdd.
        FieldAccess access{
            .field = [this, which]() -> const NumberField& { return m_form.Add(which); },
            .set = [this, which](int64_t v) { m_form.SetAdd(which, v); },
            .text = [this, which] { return m_form.AddText(which); },
            .read = [this, which](std::string_view text) { return m_form.SetAddText(which, text); },
            .step = [this, which](int arrows) { m_form.StepAdd(which, arrows, false); },
            .fineStep = [this, which](int arrows) { m_form.StepAdd(which, arrows, true); },
            .valid = [this, which] { return m_form.AddValid(which); },
        };
        // Stored by AddField value, so kAdd and kFinalAdd must stay 0 and 1 to fit the two slots
        // and the loops over m_add[0] and m_add[1].
        m_add[which] = new FormSpin(std::move(access), kAddChars, this);
        m_add[which]->Spin()->setObjectName(QString::fromUtf8(name));
    };
    addField(TransformForm::kAdd, "add");
    // Only field and set are given: the factors have no text, step or validity callbacks of their
    // own.
    m_multiply = new FormSpin({.field = [this]() -> const NumberField& { return m_form.Multiply(); },
                               .set = [this](int64_t v) { m_form.SetMultiply(v); }},
                              kAddChars, this);
    m_multiply->Spin()->setObjectName(QStringLiteral("multiply"));
    m_divide = new FormSpin({.field = [this]() -> const NumberField& { return m_form.Divide(); },
                             .set = [this](int64_t v) { m_form.SetDivide(v); }},
                            kAddChars, this);
    m_divide->Spin()->setObjectName(QStringLiteral("divide"));
    addField(TransformForm::kFinalAdd, "finalAdd");
    m_region = MakeRegionBox(this);
    QDialogButtonBox* buttons = MakeButtons(this);

    auto* fieldsLayout = new QFormLayout;
    fieldsLayout->addRow(BuddyLabel("&Transform:", m_what, this), m_what);
    fieldsLayout->addRow(m_controllerLabel, m_controller);
    fieldsLayout->addRow(BuddyLabel("&Adding/Subtracting:", m_add[TransformForm::kAdd]->Spin(), this),
                         m_add[TransformForm::kAdd]->Spin());
    fieldsLayout->addRow(BuddyLabel("&Multiplying by:", m_multiply->Spin(), this), m_multiply->Spin());
    fieldsLayout->addRow(BuddyLabel("&Dividing by:", m_divide->Spin(), this), m_divide->Spin());
    fieldsLayout->addRow(BuddyLabel("&finally Add/Subtract:", m_add[TransformForm::kFinalAdd]->Spin(), this),
                         m_add[TransformForm::kFinalAdd]->Spin());
    fieldsLayout->addRow(BuddyLabel("&Region:", m_region, this), m_region);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fieldsLayout);
    layout->addStretch();
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Each handler writes the form first and refreshes after, so the controls show whatever the
    // form made of the change.
    connect(m_what, &QComboBox::currentIndexChanged, this, [this](int what) {
        m_form.SetWhat(TransformWhat(what));
        Refresh();
    });
    connect(m_controller, &QComboBox::currentIndexChanged, this, [this](int n) {
        m_form.SetController(n);
        Refresh();
    });
    for (FormSpin* field : {m_add[0], m_add[1], m_multiply, m_divide})
        connect(field, &FormSpin::changed, this, &TransformDialog::Refresh);
    connect(m_region, &QComboBox::currentIndexChanged, this, [this](int entry) {
        m_form.SetRegion(RegionFromIndex(entry));
        Refresh();
    });
    // Fills every control from the form before the dialog is first shown.
    Refresh();
}

void TransformDialog::Refresh()
{
    ShowEntry(m_what, int(m_form.What()));
    ShowEntry(m_controller, m_form.Controller());
    // Enabled state and label text are both taken from the form on every refresh.
    m_controller->setEnabled(m_form.ControllerEnabled());
    m_controllerLabel->setText(Qs(m_form.ControllerLabel()));
    for (FormSpin* field : {m_add[0], m_add[1], m_multiply, m_divide})
        field->Refresh();
    ShowEntry(m_region, int(m_form.GetRegion()));
}

// Runs for OK; returning without calling QDialog::accept keeps the dialog open.
void TransformDialog::accept()
{
    // The first field whose text is no value takes the focus, selected, for
    // the user to mend.
    for (const TransformForm::AddField which : {TransformForm::kAdd, TransformForm::kFinalAdd}) {
        // kAdd is checked before kFinalAdd, their order in the dialog, so focus lands on the upper
        // field that needs mending; selectAll lets the next typing replace the whole text.
        if (!m_form.AddValid(which)) {
            m_add[which]->Edit()->setFocus(Qt::OtherFocusReason);
            m_add[which]->Edit()->selectAll();
            return;
        }
    }
    QDialog::accept();
}

}  // namespace kv
