/*
 * Builds the Select Patch dialog's widgets and keeps them in step with a PatchChooser. Each user
 * edit goes one way: a widget's signal hands the change to the chooser, then FillList,
 * ShowSelection or ShowFields reads the chooser back into the widgets. Each write-back sets
 * m_updating, and the handlers that programmatic writes can trigger return while it is set, so the
 * dialog's own output never comes back as input. SelectPatch wraps one modal run, building the
 * chooser from the arguments and copying its results back.
 */
#include "libraries/ui/selectpatchdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <optional>

#include "controls/ui/kvspinbutton.h"

namespace kv {

namespace {

// A number field of the controls library: the spin's own edit takes the
// focus for it, so that Tab and the label's mnemonic land in the edit.
KVSpinButton* NumberField(unsigned extraStyle, QWidget* parent)
{
    // The vertical, edit-carrying and own-edit flags are always set; the bank fields add
    // kAllowEmpty so they can be blank.
    auto* spin = new KVSpinButton(spin::kVertical | spin::kHasEdit | spin::kOwnEdit | extraStyle, parent);
    if (QLineEdit* edit = spin->Edit()) {
        edit->setMaxLength(4);
        spin->setFocusProxy(edit);
    }
    // The fixed width fits four digits, matching the edit's four-character limit, plus a 28-pixel
    // margin.
    spin->setFixedWidth(spin->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 28);
    return spin;
}

QLabel* Label(const char* text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setBuddy(buddy);
    return label;
}

}  // namespace

SelectPatchDialog::SelectPatchDialog(PatchChooser& chooser, QWidget* parent)
    : QDialog(parent), m_chooser(chooser)
{
    setWindowTitle(QStringLiteral("Select Patch"));

    // Created in the order Tab walks them.
    m_list = new QTreeWidget(this);
    m_list->setColumnCount(2);
    m_list->setHeaderHidden(true);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Each column half the list's width.
    m_list->header()->setSectionResizeMode(QHeaderView::Stretch);
    // Two equal columns: wide enough that the longest General MIDI names
    // ("Fingered Electric Bass") read whole in the second.
    const QFontMetrics metrics = m_list->fontMetrics();
    // Worked: twice (name width plus three average characters) so each stretched column holds the
    // name, plus one vertical scroll bar and the frame on both sides.
    m_list->setMinimumWidth(2 * (metrics.horizontalAdvance(QStringLiteral("Fingered Electric Bass")) +
                                 3 * metrics.averageCharWidth()) +
                            m_list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                            2 * m_list->frameWidth());
    m_sort = new QCheckBox(QStringLiteral("S&ort by Name"), this);
    m_patch = NumberField(0, this);
    m_bank[0] = NumberField(spin::kAllowEmpty, this);
    m_bank[1] = NumberField(spin::kAllowEmpty, this);
    m_find = new QLineEdit(this);
    m_sets = new QComboBox(this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Enter triggers OK even while the focus is in a field.
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);

    // The range and starting value come from the chooser, so the shown number already includes the
    // patch base: program 40 shows as 41 with base 1.
    m_patch->Setup(m_chooser.PatchMinimum(), m_chooser.PatchMaximum(), m_chooser.PatchField());
    for (KVSpinButton* bank : m_bank)
        bank->Setup(0, 127, 0);
    for (const std::string& choice : m_chooser.SetChoices())
        m_sets->addItem(QString::fromStdString(choice));
    // These first writes happen before any signal is connected below, so they reach no handler.
    m_sets->setCurrentIndex(m_chooser.SetChoice());
    m_sort->setChecked(m_chooser.SortByName());

    auto* grid = new QGridLayout;
    grid->addWidget(Label("&Patch:", m_patch, this), 0, 0);
    grid->addWidget(m_patch, 0, 1, Qt::AlignLeft);
    grid->addWidget(Label("&Bank:", m_bank[0], this), 1, 0);
    auto* banks = new QHBoxLayout;
    banks->addWidget(m_bank[0]);
    banks->addWidget(m_bank[1]);
    banks->addStretch();
    grid->addLayout(banks, 1, 1);
    grid->addWidget(Label("&Find:", m_find, this), 2, 0);
    grid->addWidget(m_find, 2, 1);
    grid->addWidget(Label("P&atch Set:", m_sets, this), 3, 0);
    grid->addWidget(m_sets, 3, 1);
    auto* side = new QVBoxLayout;
    side->addWidget(m_sort);
    side->addLayout(grid);
    side->addStretch();
    side->addWidget(buttons);
    auto* names = new QVBoxLayout;
    names->addWidget(Label("Patch &Name:", m_list, this));
    names->addWidget(m_list);
    auto* layout = new QHBoxLayout(this);
    // The list side takes three parts of the width, the fields side two.
    layout->addLayout(names, 3);
    layout->addLayout(side, 2);

    connect(m_list, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // Clearing the list reports a null current item; that and the dialog's own selection
        // writes are ignored here.
        if (m_updating || item == nullptr)
            return;
        // The chooser works on row indexes, so the list must hold its rows in the chooser's order;
        // ShowFields then shows that row's patch and bank.
        m_chooser.SelectRow(m_list->indexOfTopLevelItem(item));
        ShowFields();
    });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &SelectPatchDialog::accept);
    connect(m_sort, &QCheckBox::toggled, this, [this] {
        if (m_updating)
            return;
        m_chooser.ToggleSort();
        FillList();
    });
    // textEdited fires only for the user's typing, not for text set in code, so this handler needs
    // no m_updating check.
    connect(m_find, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_chooser.SetFindText(text.toStdString());
        FillList();
    });
    connect(m_sets, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_updating)
            return;
        m_chooser.ChooseSet(index);
        FillList();
    });
    // Steps arrive as a notify code and typing through the edit's textEdited below; both end in
    // PatchEdited.
    connect(m_patch, &KVSpinButton::notify, this, [this](int code) {
        if (code == spin::kValueChanged)
            PatchEdited();
    });
    connect(m_patch->Edit(), &QLineEdit::textEdited, this, &SelectPatchDialog::PatchEdited);
    for (KVSpinButton* bank : m_bank) {
        connect(bank, &KVSpinButton::notify, this, [this](int code) {
            if (code == spin::kValueChanged)
                BankEdited();
        });
        connect(bank->Edit(), &QLineEdit::textEdited, this, &SelectPatchDialog::BankEdited);
    }
    connect(buttons, &QDialogButtonBox::accepted, this, &SelectPatchDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SelectPatchDialog::reject);

    // Fields first, then the list, whose FillList ends by selecting the chooser's row.
    ShowFields();
    FillList();
    // Starting in the list lets the arrow keys move through patches at once.
    m_list->setFocus();
}

void SelectPatchDialog::FillList()
{
    m_updating = true;
    // The list is rebuilt whole on each sort, find or set change; m_updating stays set across the
    // clear and the adds, so the null current item they report is dropped.
    m_list->clear();
    for (const PatchRow& row : m_chooser.Rows())
        m_list->addTopLevelItem(new QTreeWidgetItem(
            QStringList{QString::fromStdString(row.columns[0]), QString::fromStdString(row.columns[1])}));
    m_updating = false;
    ShowSelection();
}

void SelectPatchDialog::ShowSelection()
{
    m_updating = true;
    // A row outside the list, as when the find text hides the chosen patch, gives a null item and
    // leaves nothing current.
    QTreeWidgetItem* item = m_list->topLevelItem(m_chooser.SelectedRow());
    if (item != nullptr) {
        m_list->setCurrentItem(item);
        m_list->scrollToItem(item);
    } else {
        m_list->clearSelection();
        // Both calls are made, because clearing the selection alone would keep a current item.
        m_list->setCurrentItem(nullptr);
    }
    m_updating = false;
}

void SelectPatchDialog::ShowFields()
{
    m_updating = true;
    m_patch->SetValue(m_chooser.PatchField());
    for (int field = 0; field < 2; ++field) {
        // An empty optional means no bank: the field shows blank instead of 0.
        const std::optional<int> value = m_chooser.BankField(field);
        if (value)
            m_bank[field]->SetValue(*value);
        else
            m_bank[field]->SetEmpty();
    }
    m_updating = false;
}

void SelectPatchDialog::PatchEdited()
{
    if (m_updating)
        return;
    // Text that is no number yet (a field just cleared) leaves the value.
    const int value = m_patch->GetValue();
    // Only a new value reaches the chooser; a repeated report of the same number stops here.
    if (value == m_chooser.PatchField())
        return;
    m_chooser.SetPatchField(value);
    // The list itself does not change with the patch number; only its selection moves.
    ShowSelection();
}

void SelectPatchDialog::BankEdited()
{
    if (m_updating)
        return;
    // A blank field stays an empty optional, a filled one holds its number.
    std::optional<int> fields[2];
    for (int field = 0; field < 2; ++field)
        if (!m_bank[field]->IsEmpty())
            fields[field] = m_bank[field]->GetValue();
    // The high field compares through value_or(0), so blank and 0 count as equal there: with
    // chooser fields 0 and none, typing 0 into the high field changes nothing.
    if (fields[0] == m_chooser.BankField(0) && fields[1].value_or(0) == m_chooser.BankField(1).value_or(0))
        return;
    m_chooser.SetBankFields(fields[0], fields[1]);
    if (!fields[0]) {
        // No bank: the high field goes blank with the low one.
        m_updating = true;
        m_bank[1]->SetEmpty();
        m_updating = false;
    }
    ShowSelection();
}

bool SelectPatch(QWidget* parent, PatchLibrary& library, SelectPatchArgs& args)
{
    // The chooser lives here, outside the dialog, so its results can still be read after exec
    // returns.
    PatchChooser chooser(library, args.port, args.channel, args.program, args.bank, args.patchBase,
                         args.sortByName, args.sound);
    SelectPatchDialog dialog(chooser, parent);
    const bool ok = dialog.exec() == QDialog::Accepted;
    // Read after exec, when the dialog has closed but the chooser is still alive.
    args.sortByName = chooser.SortByName();
    args.assignmentChanged = chooser.AssignmentChanged();
    if (ok) {
        args.program = chooser.Program();
        args.bank = chooser.Bank();
    }
    return ok;
}

}  // namespace kv
