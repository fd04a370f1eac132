/*
 * Builds the Track Adjustments dialog over an AdjustForm that holds every value. Each widget
 * writes its edit into the form, and Refresh then pulls all values back out, so the widgets show
 * what the form kept. The delay field gets the form's own text reading, caret-aware stepping and
 * validity check, while velocity, transpose and loops are plain numbers. accept asks the form
 * before closing.
 */
#include "trackops/ui/adjustmentsdialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "controls/ui/kvspinbutton.h"
#include "trackops/slideform.h"
#include "trackops/ui/dialogparts.h"
#include "trackops/ui/formspin.h"

namespace kv {

namespace {

// "9999:999", the widest length the delay shows.
constexpr int kDelayChars = 9;

}  // namespace

AdjustmentsDialog::AdjustmentsDialog(AdjustForm& form, QWidget* parent) : QDialog(parent), m_form(form)
{
    setWindowTitle(QString::fromUtf8(AdjustForm::kTitle));

    m_velocity = new FormSpin({.field = [this]() -> const NumberField& { return m_form.Velocity(); },
                               .set = [this](int64_t v) { m_form.SetVelocity(v); }},
                              4, this);
    m_velocity->Spin()->setObjectName(QStringLiteral("velocity"));
    m_transpose = new FormSpin({.field = [this]() -> const NumberField& { return m_form.Transpose(); },
                                .set = [this](int64_t v) { m_form.SetTranspose(v); }},
                               4, this);
    m_transpose->Spin()->setObjectName(QStringLiteral("transpose"));
    // The delay also passes text, read, stepAt and valid, so the form parses, formats and steps it
    // in the song's time format; stepAt receives the text and caret position along with the step.
    m_delay = new FormSpin({.field = [this]() -> const NumberField& { return m_form.Delay(); },
                            .set = [this](int64_t ticks) { m_form.SetDelay(ticks); },
                            .text = [this] { return m_form.DelayText(); },
                            .read = [this](std::string_view text) { return m_form.SetDelayText(text); },
                            .stepAt = [this](std::string_view text, size_t caret,
                                             int step) { return m_form.StepDelay(text, caret, step); },
                            .valid = [this] { return m_form.DelayValid(); }},
                           kDelayChars, this);
    m_delay->Spin()->setObjectName(QStringLiteral("delay"));
    m_loops = new FormSpin({.field = [this]() -> const NumberField& { return m_form.Loops(); },
                            .set = [this](int64_t v) { m_form.SetLoops(v); }},
                           4, this);
    m_loops->Spin()->setObjectName(QStringLiteral("loops"));
    m_permanent = new QCheckBox(QStringLiteral("Make changes &Permanent"), this);
    m_permanent->setObjectName(QStringLiteral("permanent"));
    QDialogButtonBox* buttons = MakeButtons(this);

    auto* fields = new QFormLayout;
    fields->addRow(BuddyLabel("&Velocity Adjust by:", m_velocity->Spin(), this), m_velocity->Spin());
    fields->addRow(BuddyLabel("&Semitones to Transpose:", m_transpose->Spin(), this), m_transpose->Spin());
    fields->addRow(BuddyLabel("Initial &Delay Time:", m_delay->Spin(), this), m_delay->Spin());
    fields->addRow(BuddyLabel("Number of &Loops:", m_loops->Spin(), this), m_loops->Spin());
    fields->addRow(m_permanent);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addStretch();
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Any edit re-reads the whole form rather than only the edited field, so every widget always
    // matches the form's current values.
    for (FormSpin* field : {m_velocity, m_transpose, m_delay, m_loops})
        connect(field, &FormSpin::changed, this, &AdjustmentsDialog::Refresh);
    connect(m_permanent, &QCheckBox::toggled, this, [this](bool on) {
        m_form.SetPermanent(on);
        Refresh();
    });
    Refresh();
}

void AdjustmentsDialog::Refresh()
{
    for (FormSpin* field : {m_velocity, m_transpose, m_delay, m_loops})
        field->Refresh();
    // The blocker keeps setChecked from firing toggled again, which would call SetPermanent and
    // Refresh a second time.
    const QSignalBlocker blocker(m_permanent);
    m_permanent->setChecked(m_form.Permanent());
}

void AdjustmentsDialog::accept()
{
    // When the form refuses, the dialog stays open and the delay text is focused and fully
    // selected, ready to be retyped.
    if (!m_form.CanAccept()) {
        m_delay->Edit()->setFocus(Qt::OtherFocusReason);
        m_delay->Edit()->selectAll();
        return;
    }
    QDialog::accept();
}

}  // namespace kv
