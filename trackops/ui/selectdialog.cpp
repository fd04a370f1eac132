/*
 * Builds the Track Select dialog over a SelectForm and keeps its controls in step with it. The
 * form holds all the state, and every lambda captures this and reaches m_form when it runs, so the
 * form must outlive the dialog. Each control writes its change into the form, through its
 * FieldAccess hooks or a connected lambda, and then Refresh reads every control back from the
 * form: the kind entry, the range labels and fields, the signature, the portion fields, the add
 * box, the count text and whether Apply is enabled. Apply runs the form's selection and leaves the
 * dialog open; only Done or Esc closes it.
 */
#include "trackops/ui/selectdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "controls/ui/kvspinbutton.h"
#include "trackops/selectform.h"
#include "trackops/ui/dialogparts.h"
#include "trackops/ui/formspin.h"

namespace kv {

namespace {

// Object names indexed by range number, then by the End value, so each row's order must follow
// SelectForm's range numbering. m_range and m_label are sized 5 in the header, so kRangeCount must
// stay at most 5.
constexpr const char* kNames[SelectForm::kRangeCount][2] = {{"timeFrom", "timeTo"},
                                                            {"channelFrom", "channelTo"},
                                                            {"valueFrom", "valueTo"},
                                                            {"secondFrom", "secondTo"},
                                                            {"lengthFrom", "lengthTo"}};

}  // namespace

SelectDialog::SelectDialog(SelectForm& form, QWidget* parent) : QDialog(parent), m_form(form)
{
    setWindowTitle(QString::fromUtf8(SelectForm::kTitle));

    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("kind"));
    // The combo's index is the same entry number that ChooseKind receives when the user changes
    // it.
    for (int k = 0; k < kSelectKindCount; ++k)
        m_kind->addItem(Qs(SelectForm::KindText(k)));
    for (int r = 0; r < SelectForm::kRangeCount; ++r) {
        const auto range = SelectForm::Range(r);
        // Each range gets a low and a high field. Each FieldAccess hook is keyed by range and end,
        // so every read and write goes to that one value in the form.
        for (const SelectForm::End end : {SelectForm::kLow, SelectForm::kHigh}) {
            FieldAccess access{
                .field = [this, range, end]() -> const NumberField& { return m_form.Field(range, end); },
                .set = [this, range, end](int64_t v) { m_form.Set(range, end, v); },
                .text = [this, range, end] { return m_form.Text(range, end); },
                .read = [this, range,
                         end](std::string_view text) { return m_form.SetText(range, end, text); },
            };
            // Only the time fields pass the typed text and the caret position to the form's Step.
            // The other fields step with an empty text and caret 0, so only the step amount
            // reaches the form.
            if (range == SelectForm::kTime)
                access.stepAt = [this, range, end](std::string_view text, size_t caret, int step) {
                    return m_form.Step(range, end, text, caret, step);
                };
            else
                access.step = [this, range, end](int step) { m_form.Step(range, end, "", 0, step); };
            // Time fields are kTimeChars wide and the others 10. The name is looked up as
            // kNames[r][end], so range 1 with kHigh gives "channelTo".
            m_range[r][end] = TextSpin(std::move(access), range == SelectForm::kTime ? kTimeChars : 10,
                                       kNames[r][end], this);
        }
        // The label's buddy is the low field, so its mnemonic moves the focus to the From field.
        // The text starts empty because Refresh fills it from m_form.Label.
        m_label[r] = BuddyLabel("", m_range[r][0]->Spin(), this);
        // Wide enough for every label a kind gives.
        m_label[r]->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("Controller Range:")));
    }
    m_signature = new QComboBox(this);
    m_signature->setObjectName(QStringLiteral("signature"));
    for (const std::string& entry : m_form.SignatureEntries())
        m_signature->addItem(Qs(entry));
    // Portion fields are 6 characters wide and get only the field and set hooks, with no text or
    // step hooks.
    for (const SelectForm::End end : {SelectForm::kLow, SelectForm::kHigh})
        m_portion[end] = NumberSpin([this, end]() -> const NumberField& { return m_form.Portion(end); },
                                    [this, end](int64_t v) { m_form.SetPortion(end, v); }, 6,
                                    end == SelectForm::kLow ? "portionFrom" : "portionTo", this);
    m_add = new QCheckBox(QStringLiteral("&Add to existing selections"), this);
    m_add->setObjectName(QStringLiteral("add"));
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("count"));

    auto* buttons = new QDialogButtonBox(this);
    // ApplyRole does not make the button box emit accepted, so Apply keeps the dialog open.
    // Because it is the default button, Enter applies.
    m_apply = buttons->addButton(QStringLiteral("Apply"), QDialogButtonBox::ApplyRole);
    m_apply->setObjectName(QStringLiteral("apply"));
    m_apply->setDefault(true);
    QPushButton* done = buttons->addButton(QStringLiteral("Done"), QDialogButtonBox::RejectRole);
    done->setObjectName(QStringLiteral("done"));
    // Without this, Done would become the default while it has focus, and Enter would close the
    // dialog instead of applying.
    done->setAutoDefault(false);
    connect(done, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout;
    grid->addWidget(BuddyLabel("&Event Type:", m_kind, this), 0, 0);
    grid->addWidget(m_kind, 0, 1, 1, 3, Qt::AlignLeft);
    // Row 0 holds the event type. Range r goes on row r + 1: its label in column 0, From in column
    // 1, "To:" in column 2 and To in column 3.
    for (int r = 0; r < SelectForm::kRangeCount; ++r) {
        grid->addWidget(m_label[r], r + 1, 0);
        grid->addWidget(m_range[r][0]->Spin(), r + 1, 1);
        grid->addWidget(new QLabel(QStringLiteral("To:"), this), r + 1, 2);
        grid->addWidget(m_range[r][1]->Spin(), r + 1, 3);
    }
    // The group's mnemonic takes the focus to its first field, the
    // signature.
    auto* portion = new QGroupBox(QStringLiteral("P&ortion of Each Measure:"), this);
    auto* portionGrid = new QGridLayout(portion);
    // This label has no mnemonic of its own; the group box's mnemonic reaches the signature.
    portionGrid->addWidget(BuddyLabel("Time Signature:", m_signature, portion), 0, 0);
    portionGrid->addWidget(m_signature, 0, 1, 1, 3, Qt::AlignLeft);
    portionGrid->addWidget(BuddyLabel("Time &From:", m_portion[0]->Spin(), portion), 1, 0);
    portionGrid->addWidget(m_portion[0]->Spin(), 1, 1);
    portionGrid->addWidget(new QLabel(QStringLiteral("To:"), portion), 1, 2);
    portionGrid->addWidget(m_portion[1]->Spin(), 1, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(portion);
    layout->addWidget(m_add);
    layout->addWidget(m_count);
    layout->addStretch();
    layout->addWidget(buttons);
    // The dialog takes its layout's size hint as a fixed size, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Each handler writes into the form first and then calls Refresh. A new kind can change the
    // range labels, and Refresh re-reads every control from the form.
    connect(m_kind, &QComboBox::currentIndexChanged, this, [this](int entry) {
        m_form.ChooseKind(entry);
        Refresh();
    });
    // The fields get their form setters through FieldAccess, so only Refresh is connected to them
    // here.
    for (auto& range : m_range)
        for (FormSpin* field : range)
            connect(field, &FormSpin::changed, this, &SelectDialog::Refresh);
    connect(m_signature, &QComboBox::currentIndexChanged, this, [this](int entry) {
        m_form.ChooseSignature(entry);
        Refresh();
    });
    for (FormSpin* field : m_portion)
        connect(field, &FormSpin::changed, this, &SelectDialog::Refresh);
    connect(m_add, &QCheckBox::toggled, this, [this](bool on) {
        m_form.SetAdd(on);
        Refresh();
    });
    // After Apply, Refresh shows the form's new count text and Apply's enabled state.
    connect(m_apply, &QPushButton::clicked, this, [this] {
        m_form.Apply();
        Refresh();
    });
    // Runs after every connection is made, so the first view comes entirely from the form.
    Refresh();
}

void SelectDialog::Refresh()
{
    // Re-reads the form's kind entry, which keeps the combo matching the form even after a kind
    // change.
    ShowEntry(m_kind, m_form.KindEntry());
    for (int r = 0; r < SelectForm::kRangeCount; ++r) {
        const auto range = SelectForm::Range(r);
        m_label[r]->setText(Qs(m_form.Label(range)));
        for (FormSpin* field : m_range[r])
            field->Refresh();
    }
    ShowEntry(m_signature, m_form.SignatureEntry());
    for (FormSpin* field : m_portion)
        field->Refresh();
    {
        // Without the blocker, setChecked would emit toggled, which calls SetAdd and Refresh again
        // from inside Refresh.
        const QSignalBlocker blocker(m_add);
        m_add->setChecked(m_form.Add());
    }
    m_count->setText(Qs(m_form.CountText()));
    // Apply's enabled state is decided by the form's CanApply alone.
    m_apply->setEnabled(m_form.CanApply());
}

}  // namespace kv
