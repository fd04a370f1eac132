/*
 * Builds the Qt windows for the event forms: each widget writes the user's edits straight into its
 * form, and the form holds the state. In EventDialog every edit calls Refresh, which copies the
 * form's current values back into all spins, combos, radio buttons, the names list and the text
 * box. While that copy runs, m_refreshing stops the signals it triggers from writing the same
 * values back. OK goes through the form's Accept, which can close the dialog, cancel it or keep it
 * open. The smaller dialogs bind spins to public form fields, and QtEventDialogs shows each one
 * modally over the parent.
 */
#include "eventdialogs/ui/eventdialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "controls/ui/kvspinbutton.h"
#include "eventdialogs/ui/wavepanel.h"
#include "trackops/ui/dialogparts.h"
#include "trackops/ui/formspin.h"

namespace kv {
namespace {

using F = EventField;

// A time field of a form, with the arrows moving the part under the caret.
FormSpin* TimeSpin(TimeField& field, const TimeParams& p, QWidget* parent, const char* name)
{
    // The lambdas capture `field` and `p` by reference, so both must outlive the spin. `text` and
    // `read` make the spin show and parse time text through the form's TimeParams.
    FieldAccess access{
        .field = [&field]() -> const NumberField& { return field.value; },
        .set = [&field](int64_t v) { field.value.Set(v); },
        .text = [&field, &p] { return field.Text(p); },
        .read = [&field, &p](std::string_view text) { return field.SetText(p, text); },
    };
    auto* spin = new FormSpin(std::move(access), kTimeChars, parent);
    spin->Spin()->setObjectName(QString::fromLatin1(name));
    return spin;
}

// Leaves `text` and `read` unset, so the spin reaches the field only through its number.
FormSpin* NumberSpin(NumberField& field, QWidget* parent, const char* name, int chars = 4)
{
    FieldAccess access{
        .field = [&field]() -> const NumberField& { return field; },
        .set = [&field](int64_t v) { field.Set(v); },
    };
    auto* spin = new FormSpin(std::move(access), chars, parent);
    spin->Spin()->setObjectName(QString::fromLatin1(name));
    return spin;
}

// Gives each spin an object name it can be looked up by. Fields not listed here, such as the
// combo-only ones, fall back to "field".
const char* ObjectName(F f)
{
    switch (f) {
        case F::kTime:
            return "time";
        case F::kChannel:
            return "channel";
        case F::kKey:
            return "key";
        case F::kVelocity:
            return "velocity";
        case F::kLength:
            return "length";
        case F::kPressure:
            return "pressure";
        case F::kController:
            return "controller";
        case F::kValue:
            return "value";
        case F::kProgram:
            return "patch";
        case F::kBankLow:
            return "bankLow";
        case F::kBankHigh:
            return "bankHigh";
        case F::kBend:
            return "bend";
        case F::kTempo:
            return "tempo";
        case F::kNumerator:
            return "numerator";
        case F::kClicks:
            return "clicks";
        default:
            return "field";
    }
}

// For these fields the spin shows and parses the form's text for the field. All other spins work
// on the number alone.
bool TextShown(F f)
{
    return f == F::kTime || f == F::kKey || f == F::kLength || f == F::kTempo || f == F::kBankLow ||
           f == F::kBankHigh;
}

}  // namespace

EventDialog::EventDialog(EventForm& form, Messages& messages, QWidget* parent)
    : QDialog(parent), m_form(form), m_messages(messages)
{
    setWindowTitle(QString::fromUtf8(form.Title()));
    auto* fields = new QFormLayout;
    // The array order sets the row order. kBankHigh must come right after kBankLow so that it can
    // join the bank row made for the low value.
    const F spinFields[] = {F::kTime,     F::kChannel,    F::kKey,   F::kVelocity,  F::kLength,
                            F::kPressure, F::kController, F::kValue, F::kProgram,   F::kBankLow,
                            F::kBankHigh, F::kBend,       F::kTempo, F::kNumerator, F::kClicks};
    // Stays null until kBankLow is met. A form with a high bank but no low bank gives the high
    // bank a row of its own through the final else.
    QHBoxLayout* bank = nullptr;
    for (F f : spinFields) {
        if (!form.Has(f))
            continue;
        // The lambdas look the field up in the form at each call, so after any change the spin
        // shows what the form now holds.
        FieldAccess access{
            .field = [this, f]() -> const NumberField& { return m_form.Number(f); },
            .set = [this, f](int64_t v) { m_form.SetNumber(f, v); },
        };
        if (TextShown(f)) {
            access.text = [this, f] { return m_form.Text(f); };
            access.read = [this, f](std::string_view text) { return m_form.SetText(f, text); };
        }
        // Time and length get kTimeChars characters of width. Every other spin gets 6.
        auto* spin = new FormSpin(std::move(access), f == F::kTime || f == F::kLength ? kTimeChars : 6, this);
        spin->Spin()->setObjectName(QString::fromLatin1(ObjectName(f)));
        // Any spin edit refreshes the whole dialog, so values that depend on it (for example a
        // combo over the same field) follow at once.
        connect(spin, &FormSpin::changed, this, &EventDialog::Refresh);
        m_spins.push_back(spin);
        if (f == F::kBankLow) {
            bank = new QHBoxLayout;
            bank->addWidget(spin->Spin());
            fields->addRow(BuddyLabel(form.Label(f), spin->Spin(), this), bank);
        } else if (f == F::kBankHigh && bank) {
            bank->addWidget(new QLabel(QStringLiteral("/"), this));
            bank->addWidget(spin->Spin());
        } else if (f == F::kController) {
            auto* row = new QHBoxLayout;
            row->addWidget(spin->Spin());
            row->addWidget(new QLabel(QStringLiteral("or:"), this));
            // The controller row holds both the number spin and a name combo. Both edit
            // kController, and Refresh keeps them in step.
            QComboBox* box = Combo(F::kController, "controllerName");
            row->addWidget(box, 1);
            fields->addRow(BuddyLabel(form.Label(f), spin->Spin(), this), row);
        } else {
            fields->addRow(BuddyLabel(form.Label(f), spin->Spin(), this), spin->Spin());
        }
    }
    if (form.Has(F::kKeySig)) {
        QComboBox* box = Combo(F::kKeySig, "keySignature");
        fields->addRow(BuddyLabel(form.Label(F::kKeySig), box, this), box);
        auto* major = new QRadioButton(QStringLiteral("&Major"), this);
        auto* minor = new QRadioButton(QStringLiteral("Mi&nor"), this);
        // Index 0 is Major and 1 is Minor. The click handler below writes that index as kMinor.
        m_scale = {major, minor};
        auto* row = new QHBoxLayout;
        row->addWidget(major);
        row->addWidget(minor);
        fields->addRow(new QLabel(QStringLiteral("Scale:"), this), row);
        for (int i = 0; i < 2; ++i)
            connect(m_scale[size_t(i)], &QAbstractButton::clicked, this, [this, i] {
                m_form.SetNumber(F::kMinor, i);
                Refresh();
            });
    }
    if (form.Has(F::kBase)) {
        QComboBox* box = Combo(F::kBase, "base");
        fields->addRow(BuddyLabel(form.Label(F::kBase), box, this), box);
    }
    for (F f : {F::kTextType, F::kSysExType}) {
        if (!form.Has(f))
            continue;
        QComboBox* box = Combo(f, f == F::kTextType ? "textType" : "sysexType");
        fields->addRow(BuddyLabel(form.Label(f), box, this), box);
    }
    if (form.Has(F::kText)) {
        m_text = new QLineEdit(this);
        m_text->setObjectName(QStringLiteral("text"));
        // Wide enough for about 32 average characters.
        m_text->setMinimumWidth(fontMetrics().averageCharWidth() * 32);
        connect(m_text, &QLineEdit::textEdited, this,
                [this](const QString& text) { m_form.SetText(F::kText, text.toStdString()); });
        fields->addRow(BuddyLabel(form.Label(F::kText), m_text, this), m_text);
    }
    if (form.Has(F::kLyric)) {
        QComboBox* box = Combo(F::kLyric, "lyricEvents");
        fields->addRow(BuddyLabel(form.Label(F::kLyric), box, this), box);
    }
    if (form.Has(F::kSysEx)) {
        m_sysex = new QPlainTextEdit(this);
        m_sysex->setObjectName(QStringLiteral("sysex"));
        m_sysex->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        // Fixed font, wide enough for 50 digits.
        m_sysex->setMinimumWidth(
            QFontMetrics(m_sysex->font()).horizontalAdvance(QString(50, QLatin1Char('0'))));
        m_sysex->setPlainText(QString::fromStdString(form.Text(F::kSysEx)));
        // Connected after the initial setPlainText, so that fill does not echo into the form. The
        // handler uses m_length, which is created a few lines below; it is set before any user
        // edit can fire.
        connect(m_sysex, &QPlainTextEdit::textChanged, this, [this] {
            m_form.SetText(F::kSysEx, m_sysex->toPlainText().toStdString());
            m_length->setText(QString::fromStdString(m_form.SysExLengthText()));
        });
        fields->addRow(BuddyLabel(form.Label(F::kSysEx), m_sysex, this), m_sysex);
        m_length = new QLabel(QString::fromStdString(form.SysExLengthText()), this);
        fields->addRow(QString(), m_length);
    }

    auto* layout = new QVBoxLayout(this);
    // PatchNamesColumn also adds its sort, find and set rows to the left column, then returns the
    // label and list that sit to the right with stretch 1.
    if (form.PatchNames()) {
        auto* top = new QHBoxLayout;
        top->addLayout(fields);
        top->addLayout(PatchNamesColumn(fields), 1);
        layout->addLayout(top);
    } else {
        layout->addLayout(fields);
    }
    // The wave panel appears only for forms that have waves.
    WavePanel* waves = form.Waves() ? new WavePanel(*form.Waves(), {}, this) : nullptr;
    if (waves) {
        // Its own name, so that Help opens the page about waves.
        setObjectName(QStringLiteral("waveEvent"));
        layout->addWidget(waves);
    }
    auto* extra = new QHBoxLayout;
    // With no label there is no Look Up button. The dialog is refreshed only when LookUp reports a
    // change.
    if (const char* label = form.LookUpLabel()) {
        auto* lookUp = new QPushButton(QString::fromUtf8(label), this);
        lookUp->setObjectName(QStringLiteral("lookUp"));
        // Not auto-default, so pressing Enter still reaches OK rather than this button.
        lookUp->setAutoDefault(false);
        connect(lookUp, &QPushButton::clicked, this, [this] {
            if (m_form.LookUp())
                Refresh();
        });
        extra->addWidget(lookUp);
    }
    // The Test button is chosen by the exact title "MCI Command", and only for forms with a text
    // field.
    if (form.Has(F::kText) && QString::fromUtf8(form.Title()) == QStringLiteral("MCI Command")) {
        auto* test = new QPushButton(QStringLiteral("T&est"), this);
        test->setObjectName(QStringLiteral("test"));
        test->setAutoDefault(false);
        connect(test, &QPushButton::clicked, this, [this] { m_form.TestCommand(m_messages); });
        extra->addWidget(test);
    }
    extra->addStretch();
    layout->addLayout(extra);
    m_shift = new QCheckBox(QStringLiteral("&Shift Following Events"), this);
    m_shift->setObjectName(QStringLiteral("shiftFollowing"));
    m_shift->setEnabled(form.ShiftEnabled());
    m_shift->setChecked(form.ShiftFollowing());
    // The checkbox writes into the form directly and does not call Refresh.
    connect(m_shift, &QCheckBox::toggled, this, [this](bool on) { m_form.SetShiftFollowing(on); });
    layout->addWidget(m_shift);
    QDialogButtonBox* buttons = MakeButtons(this);
    layout->addWidget(buttons);
    // The dialog takes the size its layout asks for and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    if (waves) {
        // OK starts enabled only if a wave is already chosen. After that, the panel's callback
        // turns it on and off.
        QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
        ok->setEnabled(form.Waves()->WaveChosen());
        waves->SetOkEnabled([ok](bool on) { ok->setEnabled(on); });
    }
    // The first Refresh fills the combos, scale buttons, names list and text box, which
    // construction left empty.
    Refresh();
}

QLayout* EventDialog::PatchNamesColumn(QFormLayout* fields)
{
    m_names = new QTreeWidget(this);
    m_names->setObjectName(QStringLiteral("patchNames"));
    m_names->setColumnCount(2);
    m_names->setHeaderHidden(true);
    m_names->setRootIsDecorated(false);
    m_names->setUniformRowHeights(true);
    m_names->setSelectionMode(QAbstractItemView::SingleSelection);
    // Two columns of half the list each, wide enough for long names.
    m_names->header()->setSectionResizeMode(QHeaderView::Stretch);
    const QFontMetrics metrics = m_names->fontMetrics();
    // Two columns, each as wide as "Fingered Electric Bass" plus three average characters, plus a
    // scroll bar and both frame edges.
    m_names->setMinimumWidth(2 * (metrics.horizontalAdvance(QStringLiteral("Fingered Electric Bass")) +
                                  3 * metrics.averageCharWidth()) +
                             m_names->style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                             2 * m_names->frameWidth());
    // Twelve text lines tall.
    m_names->setMinimumHeight(metrics.height() * 12);
    m_sortNames = new QCheckBox(QStringLiteral("S&ort by Name"), this);
    m_sortNames->setObjectName(QStringLiteral("sortByName"));
    m_findName = new QLineEdit(this);
    m_findName->setObjectName(QStringLiteral("find"));
    m_patchSets = new QComboBox(this);
    m_patchSets->setObjectName(QStringLiteral("patchSet"));
    fields->addRow(QString(), m_sortNames);
    fields->addRow(BuddyLabel("&Find:", m_findName, this), m_findName);
    fields->addRow(BuddyLabel("P&atch Set:", m_patchSets, this), m_patchSets);

    // Filling or reselecting the list during Refresh emits this signal. The guard keeps those
    // changes from being written back. A null item comes from clearing the list.
    connect(m_names, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (m_refreshing || item == nullptr)
            return;
        m_form.SelectPatchRow(m_names->indexOfTopLevelItem(item));
        Refresh();
    });
    // A double-click goes through the accept override, so the form still decides whether the
    // dialog closes.
    connect(m_names, &QTreeWidget::itemDoubleClicked, this, &EventDialog::accept);
    // FillPatchNames calls setChecked, which emits toggled. The guard keeps that from flipping the
    // sort a second time. The find and set handlers need no guard because textEdited and activated
    // come only from the user.
    connect(m_sortNames, &QCheckBox::toggled, this, [this] {
        if (m_refreshing)
            return;
        m_form.TogglePatchSort();
        FillPatchNames();
    });
    connect(m_findName, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_form.SetPatchFind(text.toStdString());
        FillPatchNames();
    });
    connect(m_patchSets, &QComboBox::activated, this, [this](int choice) {
        m_form.ChoosePatchSet(choice);
        FillPatchNames();
    });

    auto* column = new QVBoxLayout;
    column->addWidget(BuddyLabel("Patch &Name:", m_names, this));
    column->addWidget(m_names, 1);
    return column;
}

// Saves and restores m_refreshing instead of clearing it, because this runs both inside Refresh
// (already true) and from handlers (false). It records which chooser is shown so that Refresh can
// tell when a new one appears.
void EventDialog::FillPatchNames()
{
    const PatchChooser* names = m_form.PatchNames();
    const bool was = m_refreshing;
    m_refreshing = true;
    m_namesShown = names;
    m_names->clear();
    for (const PatchRow& row : names->Rows())
        m_names->addTopLevelItem(new QTreeWidgetItem(
            QStringList{QString::fromStdString(row.columns[0]), QString::fromStdString(row.columns[1])}));
    m_sortNames->setChecked(names->SortByName());
    ShowEntries(m_patchSets, names->SetChoices());
    ShowEntry(m_patchSets, names->SetChoice());
    m_refreshing = was;
    ShowPatchName();
}

void EventDialog::ShowPatchName()
{
    const bool was = m_refreshing;
    m_refreshing = true;
    // A negative or out-of-range row makes topLevelItem return null, so the selection is cleared.
    if (QTreeWidgetItem* item = m_names->topLevelItem(m_form.PatchNames()->SelectedRow())) {
        m_names->setCurrentItem(item);
        m_names->scrollToItem(item);
    } else {
        m_names->clearSelection();
        m_names->setCurrentItem(nullptr);
    }
    m_refreshing = was;
}

// Registers the (field, box) pair so that Refresh fills the entries and shows the value. The entry
// index chosen becomes the field's number.
QComboBox* EventDialog::Combo(EventField field, const char* name)
{
    auto* box = new QComboBox(this);
    box->setObjectName(QString::fromLatin1(name));
    m_combos.push_back({field, box});
    connect(box, &QComboBox::activated, this, [this, field](int entry) {
        switch (field) {
            case F::kKeySig:
            case F::kBase:
            case F::kLyric:
            case F::kSysExType:
            case F::kController:
                m_form.SetNumber(field, entry);
                break;
            case F::kTextType:
                // The text type is stored one-based: entry 0 becomes 1. Refresh subtracts the 1
                // again before showing it.
                m_form.SetNumber(field, entry + 1);
                break;
            default:
                break;
        }
        Refresh();
    });
    return box;
}

// Copies the form into every widget in a fixed order. If it is already running it returns at once,
// so the nested signals it causes do no work.
void EventDialog::Refresh()
{
    if (m_refreshing)
        return;
    m_refreshing = true;
    for (FormSpin* spin : m_spins)
        spin->Refresh();
    for (const auto& [field, box] : m_combos) {
        ShowEntries(box, m_form.Choices(field));
        const int value = m_form.Number(field).value;
        ShowEntry(box, field == F::kTextType ? value - 1 : value);
        if (field == F::kLyric)
            box->setEnabled(m_form.Number(F::kTextType).value == 5);
    }
    if (!m_scale.empty())
        ShowChoice(m_scale, m_form.Number(F::kMinor).value);
    if (m_names) {
        // The chooser pointers are compared: a different chooser refills the whole list, while the
        // same one only reselects the row.
        if (m_form.PatchNames() != m_namesShown)
            FillPatchNames();
        else
            ShowPatchName();
    }
    if (m_text) {
        m_text->setEnabled(m_form.TextEnabled());
        const QString text = QString::fromStdString(m_form.Text(F::kText));
        // Sets the text only when it differs, so the caret does not jump while the user types.
        if (m_text->text() != text)
            m_text->setText(text);
    }
    m_refreshing = false;
}

void EventDialog::accept()
{
    // kStay leaves the dialog open. kCancel closes it as if Cancel had been pressed.
    switch (m_form.Accept(m_messages)) {
        case EventForm::Outcome::kAccept:
            QDialog::accept();
            return;
        case EventForm::Outcome::kCancel:
            QDialog::reject();
            return;
        case EventForm::Outcome::kStay:
            return;
    }
}

// Each button's id is its kind index, and clicks write it to the form, which must outlive the
// dialog. The grid fills seven rows per column: index 9 goes to row 2, column 1.
EventKindDialog::EventKindDialog(KindForm& form, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8(form.Title()));
    auto* box = new QGroupBox(QStringLiteral("Select the type of event to insert:"), this);
    auto* grid = new QGridLayout(box);
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < kEventKindCount; ++i) {
        auto* button = new QRadioButton(QString::fromUtf8(EventKindAt(i).text), box);
        group->addButton(button, i);
        grid->addWidget(button, i % 7, i / 7);
        button->setChecked(i == form.Choice());
    }
    connect(group, &QButtonGroup::idClicked, this, [&form](int id) { form.SetChoice(id); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addWidget(MakeButtons(this));
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

EventSlideDialog::EventSlideDialog(EventSlideForm& form, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8(EventSlideForm::kTitle));
    FormSpin* start = TimeSpin(form.start, form.Params(), this, "slideFrom");
    // Both spins read the form's Params by reference. The Refresh calls at the end load their
    // first text.
    FormSpin* to = TimeSpin(form.to, form.Params(), this, "slideTo");
    auto* fields = new QFormLayout;
    fields->addRow(BuddyLabel("&Slide Events Starting at:", start->Spin(), this), start->Spin());
    fields->addRow(BuddyLabel("Slide to &New Time:", to->Spin(), this), to->Spin());
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(MakeButtons(this));
    layout->setSizeConstraint(QLayout::SetFixedSize);
    start->Refresh();
    to->Refresh();
}

ArpeggioDialog::ArpeggioDialog(ArpeggioForm& form, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8(ArpeggioForm::kTitle));
    FormSpin* spacing = NumberSpin(form.spacing, this, "spacing", 6);
    auto* values = new QComboBox(this);
    values->setObjectName(QStringLiteral("noteValue"));
    for (int i = 0; i < kNoteValueCount; ++i)
        values->addItem(QString::fromUtf8(ArpeggioForm::NoteValueName(i)));
    values->setCurrentIndex(form.NoteValue());
    // The spacing and the note value are linked both ways. Choosing a value lets the form set the
    // spacing, and the spin is then refreshed. Editing the spacing shows whatever note value the
    // form now reports.
    connect(values, &QComboBox::activated, this, [&form, spacing](int entry) {
        form.SetNoteValue(entry);
        spacing->Refresh();
    });
    connect(spacing, &FormSpin::changed, this, [&form, values] { ShowEntry(values, form.NoteValue()); });
    auto* row = new QHBoxLayout;
    row->addWidget(spacing->Spin());
    row->addWidget(new QLabel(QStringLiteral("or:"), this));
    row->addWidget(values);
    auto* order = new QGroupBox(QStringLiteral("&Reorder notes to be:"), this);
    auto* orderLayout = new QVBoxLayout(order);
    std::vector<QAbstractButton*> buttons;
    const char* names[] = {"&Ascending", "&Descending", "In the &current order"};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QRadioButton(QString::fromUtf8(names[i]), order);
        orderLayout->addWidget(b);
        buttons.push_back(b);
        // The button index is cast straight to ArpeggioOrder, so the order of `names` must match
        // the enum.
        connect(b, &QAbstractButton::clicked, this, [&form, i] { form.order = ArpeggioOrder(i); });
    }
    ShowChoice(buttons, int(form.order));
    auto* fields = new QFormLayout;
    fields->addRow(BuddyLabel("&Time between notes:", spacing->Spin(), this), row);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(order);
    layout->addWidget(MakeButtons(this));
    layout->setSizeConstraint(QLayout::SetFixedSize);
    spacing->Refresh();
}

EditGroupDialog::EditGroupDialog(EditGroupForm& form, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8(EditGroupForm::kTitle));
    FormSpin* start = TimeSpin(form.start, form.Params(), this, "startTime");
    FormSpin* channel = NumberSpin(form.channel, this, "channel");
    FormSpin* transpose = NumberSpin(form.transpose, this, "transpose");
    FormSpin* velAdd = NumberSpin(form.velocityAdd, this, "velocityAdd");
    FormSpin* velPct = NumberSpin(form.velocityPercent, this, "velocityPercent");
    FormSpin* lenAdd = NumberSpin(form.lengthAdd, this, "lengthAdd", 6);
    FormSpin* lenPct = NumberSpin(form.lengthPercent, this, "lengthPercent");
    // Builds a "+/-" and "%" row. The row's label is the buddy of the add spin only.
    const auto pair = [this](FormSpin* add, FormSpin* pct) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("+/-:"), this));
        row->addWidget(add->Spin());
        row->addWidget(new QLabel(QStringLiteral("%:"), this));
        row->addWidget(pct->Spin());
        return row;
    };
    auto* fields = new QFormLayout;
    fields->addRow(BuddyLabel("&Start time for first event:", start->Spin(), this), start->Spin());
    fields->addRow(BuddyLabel("&Channel:", channel->Spin(), this), channel->Spin());
    fields->addRow(BuddyLabel("&Transpose:", transpose->Spin(), this), transpose->Spin());
    fields->addRow(BuddyLabel("&Velocity Adjust:", velAdd->Spin(), this), pair(velAdd, velPct));
    fields->addRow(BuddyLabel("Adjust &Length:", lenAdd->Spin(), this), pair(lenAdd, lenPct));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(MakeButtons(this));
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Loads each spin's first value from the form.
    for (FormSpin* s : {start, channel, transpose, velAdd, velPct, lenAdd, lenPct})
        s->Refresh();
}

PasteSelectionDialog::PasteSelectionDialog(PasteForm& form, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8(PasteForm::kTitle));
    FormSpin* start = TimeSpin(form.start, form.Params(), this, "startTime");
    auto* channel = new QCheckBox(QStringLiteral("Use Track's &Channel"), this);
    channel->setObjectName(QStringLiteral("useTrackChannel"));
    channel->setChecked(form.useTrackChannel);
    // The checkbox writes the form field directly, with no refresh needed.
    connect(channel, &QCheckBox::toggled, this, [&form](bool on) { form.useTrackChannel = on; });
    auto* fields = new QFormLayout;
    fields->addRow(BuddyLabel("&Start Time:", start->Spin(), this), start->Spin());
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(channel);
    layout->addWidget(MakeButtons(this));
    layout->setSizeConstraint(QLayout::SetFixedSize);
    start->Refresh();
}

bool QtEventDialogs::RunEvent(EventForm& form)
{
    EventDialog dialog(form, m_messages, m_parent);
    // Runs modally and returns true only when the dialog is accepted.
    return dialog.exec() == QDialog::Accepted;
}

bool QtEventDialogs::RunKind(KindForm& form)
{
    EventKindDialog dialog(form, m_parent);
    return dialog.exec() == QDialog::Accepted;
}

bool QtEventDialogs::RunSlide(EventSlideForm& form)
{
    EventSlideDialog dialog(form, m_parent);
    return dialog.exec() == QDialog::Accepted;
}

bool QtEventDialogs::RunArpeggio(ArpeggioForm& form)
{
    ArpeggioDialog dialog(form, m_parent);
    return dialog.exec() == QDialog::Accepted;
}

bool QtEventDialogs::RunEditGroup(EditGroupForm& form)
{
    EditGroupDialog dialog(form, m_parent);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace kv
