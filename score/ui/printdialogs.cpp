/*
 * Builds Qt dialogs over PageSetupForm and PrintTracksForm, plus a progress dialog for page
 * breaking. Widgets hold lambdas that capture the form, or strings and flags inside it, by
 * reference, so the form must outlive its dialog. Each edit goes straight into the form, and
 * displays derived from it are then redrawn from the form. The page-setup dialog refreshes all its
 * distance spins after a unit change, the tracks dialog redraws its list and details after each
 * change, and PreparingDialog reports progress and records a Cancel for the caller to poll.
 */
#include "score/ui/printdialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/ui/kvmeter.h"
#include "controls/ui/kvspinbutton.h"
#include "score/pagesetupform.h"
#include "score/printtracks.h"
#include "trackops/ui/dialogparts.h"

namespace kv {

namespace {

// "9.99" and "10.16": the widest distance shown.
constexpr int kDistanceChars = 5;

// The spin gets four callbacks on distance d: the field for value and range, a setter for
// stepping, the text shown in the current unit, and a reader for typed text that returns false
// when the text is refused.
FormSpin* DistanceSpin(PageSetupForm& form, int d, const char* name, QWidget* parent)
{
    return TextSpin({.field = [&form, d]() -> const NumberField& { return form.Field(d); },
                     .set = [&form, d](int64_t v) { form.SetDistance(d, v); },
                     .text = [&form, d] { return form.DistanceText(d); },
                     .read = [&form, d](std::string_view text) { return form.SetDistanceText(d, text); }},
                    kDistanceChars, name, parent);
}

// textEdited fires only for user typing, so filling the field at the start does not write back;
// the string must outlive the edit.
QLineEdit* TextField(std::string& text, const char* name, QWidget* parent)
{
    auto* edit = new QLineEdit(Qs(text), parent);
    edit->setObjectName(QString::fromLatin1(name));
    QObject::connect(edit, &QLineEdit::textEdited, parent,
                     [&text](const QString& typed) { text = typed.toStdString(); });
    return edit;
}

// Binds a checkbox to a bool held by reference in the form.
QCheckBox* Switch(const char* label, bool& value, const char* name, QWidget* parent)
{
    auto* box = new QCheckBox(QString::fromUtf8(label), parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setChecked(value);
    QObject::connect(box, &QCheckBox::toggled, parent, [&value](bool on) { value = on; });
    return box;
}

}  // namespace

PageSetupDialog::PageSetupDialog(PageSetupForm& form, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8(PageSetupForm::kTitle));
    std::vector<FormSpin*> distances;
    // Keeps every distance spin so that a unit change can refresh them all.
    auto distance = [&](int d, const char* name, QWidget* where) {
        FormSpin* spin = DistanceSpin(form, d, name, where);
        distances.push_back(spin);
        return spin->Spin();
    };

    auto* margins = new QGroupBox(QStringLiteral("Margins:"), this);
    auto* marginGrid = new QGridLayout(margins);
    // Each margin's label goes in its grid cell and its spin one column to the right.
    const struct {
        const char* label;
        int d;
        const char* name;
        int row, column;
    } sides[] = {
        {"&Top:", PageSetupForm::kTop, "top", 0, 0},
        {"&Left:", PageSetupForm::kLeft, "left", 0, 2},
        {"&Bottom:", PageSetupForm::kBottom, "bottom", 1, 0},
        {"&Right:", PageSetupForm::kRight, "right", 1, 2},
    };
    for (const auto& side : sides) {
        QWidget* spin = distance(side.d, side.name, margins);
        marginGrid->addWidget(BuddyLabel(side.label, spin, margins), side.row, side.column);
        marginGrid->addWidget(spin, side.row, side.column + 1);
    }
    auto* units = new QComboBox(margins);
    units->setObjectName(QStringLiteral("units"));
    units->addItems({QStringLiteral("Inches"), QStringLiteral("cm")});
    // The combo index is the units value: 0 for inches, 1 for centimetres.
    units->setCurrentIndex(form.Units());
    marginGrid->addWidget(BuddyLabel("&Units:", units, margins), 2, 0);
    marginGrid->addWidget(units, 2, 1);

    auto* titles = new QGroupBox(QStringLiteral("Titles:"), this);
    auto* titleGrid = new QGridLayout(titles);
    auto* title1 = TextField(form.texts.title1, "title1", titles);
    auto* title2 = TextField(form.texts.title2, "title2", titles);
    auto* footer = TextField(form.texts.footer, "footer", titles);
    QWidget* titleAt = distance(PageSetupForm::kTitleDistance, "titleDistance", titles);
    QWidget* footerAt = distance(PageSetupForm::kFooterDistance, "footerDistance", titles);
    titleGrid->addWidget(BuddyLabel("Title &1:", title1, titles), 0, 0);
    titleGrid->addWidget(title1, 0, 1);
    titleGrid->addWidget(new QLabel(QStringLiteral("From top of paper:"), titles), 0, 2);
    titleGrid->addWidget(titleAt, 0, 3);
    titleGrid->addWidget(BuddyLabel("Title &2:", title2, titles), 1, 0);
    titleGrid->addWidget(title2, 1, 1, 1, 3);
    titleGrid->addWidget(BuddyLabel("&Footer:", footer, titles), 2, 0);
    titleGrid->addWidget(footer, 2, 1);
    titleGrid->addWidget(new QLabel(QStringLiteral("From bottom of paper:"), titles), 2, 2);
    titleGrid->addWidget(footerAt, 2, 3);

    // activated fires only on the user's choice. distances is copied into the lambda because the
    // local vector ends with the constructor. SetUnits converts values and ranges, so each spin is
    // redrawn afterwards.
    connect(units, &QComboBox::activated, this, [&form, distances](int chosen) {
        form.SetUnits(chosen);
        for (FormSpin* spin : distances)
            spin->Refresh();
    });

    // Set holds values within the field's range, so a spin cannot store staves or measures outside
    // it.
    auto* staves = NumberSpin([&form]() -> const NumberField& { return form.staves; },
                              [&form](int64_t v) { form.staves.Set(v); }, 2, "staves", this);
    auto* measures =
        NumberSpin([&form]() -> const NumberField& { return form.measuresPerLine; },
                   [&form](int64_t v) { form.measuresPerLine.Set(v); }, 2, "measuresPerLine", this);
    auto* numbers = new QFormLayout;
    numbers->addRow(BuddyLabel("Number of &Staves per Page:", staves->Spin(), this), staves->Spin());
    numbers->addRow(BuddyLabel("Ma&ximum Measures per Line:", measures->Spin(), this), measures->Spin());

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(margins);
    layout->addWidget(titles);
    layout->addWidget(Switch("Track &Names", form.trackNames, "trackNames", this));
    layout->addWidget(Switch("&Measure Numbers", form.measureNumbers, "measureNumbers", this));
    layout->addWidget(Switch("&Page Numbers", form.pageNumbers, "pageNumbers", this));
    layout->addLayout(numbers);
    layout->addWidget(MakeButtons(this));
}

PrintTracksDialog::PrintTracksDialog(PrintTracksForm& form, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8(PrintTracksForm::kTitle));
    auto* list = new QListWidget(this);
    list->setObjectName(QStringLiteral("tracks"));
    auto* range = new QLabel(this);
    range->setObjectName(QStringLiteral("range"));
    auto* suggest = new QLabel(this);
    suggest->setObjectName(QStringLiteral("suggest"));
    auto* clef = new QComboBox(this);
    clef->setObjectName(QStringLiteral("clef"));
    // The combo index is the clef mode, so the activated index below passes straight to SetClef.
    for (int mode = 0; mode < 3; ++mode)
        clef->addItem(QString::fromUtf8(ClefName(mode)));
    auto* automatic = new QPushButton(QStringLiteral("&Automatically Determine Clefs"), this);
    automatic->setObjectName(QStringLiteral("automatic"));
    automatic->setAutoDefault(false);

    // The rows show the form: entries, ticks and the chosen row's details.
    auto show = [&form, list, range, suggest, clef] {
        for (int row = 0; row < form.Rows(); ++row) {
            QListWidgetItem* item = list->item(row);
            item->setText(Qs(form.Entry(row)).replace(QLatin1Char('\t'), QStringLiteral("    ")));
            // Setting the check state emits itemChanged, which writes the same state back to the
            // form.
            item->setCheckState(form.Printed(row) ? Qt::Checked : Qt::Unchecked);
        }
        const int row = list->currentRow();
        range->setText(row >= 0 ? Qs(form.RangeText(row)) : QString());
        suggest->setText(row >= 0 ? Qs(form.SuggestText(row)) : QString());
        ShowEntry(clef, row >= 0 ? form.Clef(row) : -1);
        clef->setEnabled(row >= 0);
    };
    // Items must exist before show runs, since it reads list->item for every row.
    for (int row = 0; row < form.Rows(); ++row) {
        auto* item = new QListWidgetItem(list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    }
    // The row is selected before the currentRowChanged connection, so show is called once by hand.
    if (form.Rows() > 0)
        list->setCurrentRow(0);
    show();
    connect(list, &QListWidget::currentRowChanged, this, show);
    // Ticking or unticking a row goes to the form at once.
    connect(list, &QListWidget::itemChanged, this, [&form, list](QListWidgetItem* item) {
        form.SetPrinted(list->row(item), item->checkState() == Qt::Checked);
    });
    // The chosen clef goes to the current row, then show redraws because the entry text names the
    // clef.
    connect(clef, &QComboBox::activated, this, [&form, list, show](int mode) {
        form.SetClef(list->currentRow(), mode);
        show();
    });
    connect(automatic, &QPushButton::clicked, this, [&form, show] {
        form.SuggestAll();
        show();
    });

    auto* fields = new QFormLayout;
    fields->addRow(BuddyLabel("&Tracks:", list, this), list);
    fields->addRow(QString(), range);
    fields->addRow(QString(), suggest);
    fields->addRow(BuddyLabel("&Clef:", clef, this), clef);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(automatic);
    layout->addWidget(MakeButtons(this));
}

PreparingDialog::PreparingDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Preparing for Print"));
    setModal(true);
    m_page = new QLabel(QStringLiteral("Page 1"), this);
    m_page->setObjectName(QStringLiteral("page"));
    m_meter = new KVMeter(0, this);
    m_meter->setObjectName(QStringLiteral("meter"));
    m_meter->SetMaximum(100);
    m_meter->SetValue(0);
    m_meter->setMinimumSize(240, 20);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    // Cancel only sets m_cancelled; the dialog stays open until the caller reads the flag through
    // Page.
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { m_cancelled = true; });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Determining page breaks"), this));
    layout->addWidget(m_page);
    layout->addWidget(m_meter);
    layout->addWidget(buttons);
}

bool PreparingDialog::Page(int page, int32_t measuresDone, int32_t measures)
{
    // The page is shown as at least 1; the meter is the percentage of measures done in 64-bit
    // arithmetic, so 37 of 120 gives 3700 / 120 = 30, and 0 measures show 0.
    m_page->setText(QStringLiteral("Page %1").arg(std::max(page, 1)));
    m_meter->SetValue(measures > 0 ? int(int64_t(measuresDone) * 100 / measures) : 0);
    // Cancel is read between lines.
    QApplication::processEvents();
    // processEvents above lets a Cancel click reach its handler before the flag is read; false
    // tells the caller to stop.
    return !m_cancelled;
}

}  // namespace kv
