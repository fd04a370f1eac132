/*
 * Builds the event list's two dialogs from Qt widgets and binds each control to the model object
 * passed in. Every control writes its change straight back through a lambda as it happens, so the
 * form or properties already hold the user's choices when the dialog closes, and Cancel undoes
 * nothing here. In the properties dialog, the selected colour slot, the sample label and the two
 * rows of sixteen swatch buttons are kept in step by ShowSlot, which runs after every change.
 */
#include "views/ui/evtlistdialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "trackops/ui/dialogparts.h"

namespace kv {
namespace {

// Reads the value as 0x00BBGGRR: red is the low byte, green the next and blue the third. For
// example, 0x0000FF gives pure red. Any top byte is ignored.
QColor ColorOf(uint32_t rgb)
{
    return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}

}  // namespace

// The lambdas below hold form by reference, so form must outlive the dialog.
SelectTracksDialog::SelectTracksDialog(SelectTracksForm& form, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8(SelectTracksForm::kTitle));
    auto* shown = new QListWidget(this);
    shown->setObjectName(QStringLiteral("showTracks"));
    shown->setSelectionMode(QAbstractItemView::MultiSelection);
    auto* current = new QComboBox(this);
    current->setObjectName(QStringLiteral("currentTrack"));
    // The list and the combo box each get one item per entry, in the same order. A row number
    // therefore means the same entry in both and in the form.
    for (size_t row = 0; row < form.Entries().size(); ++row) {
        const QString entry = QString::fromStdString(form.Entries()[row]);
        shown->addItem(entry);
        shown->item(int(row))->setSelected(form.Shown(int(row)));
        current->addItem(entry);
    }
    current->setCurrentIndex(form.Current());
    // On any selection change every row is written back, not just the one that changed. This keeps
    // the form equal to the list after a change that covers several rows.
    connect(shown, &QListWidget::itemSelectionChanged, this, [&form, shown] {
        for (int row = 0; row < shown->count(); ++row)
            form.SetShown(row, shown->item(row)->isSelected());
    });
    // activated fires only on a user's choice, not on the setCurrentIndex above, so the initial
    // index is not echoed back into the form.
    connect(current, &QComboBox::activated, this, [&form](int row) { form.SetCurrent(row); });
    auto* follow = new QCheckBox(QStringLiteral("&Follow currently selected track"), this);
    follow->setObjectName(QStringLiteral("follow"));
    follow->setChecked(form.Follow());
    connect(follow, &QCheckBox::toggled, this, [&form](bool on) { form.SetFollow(on); });
    auto* fields = new QFormLayout;
    fields->addRow(BuddyLabel("&Show Tracks:", shown, this), shown);
    fields->addRow(BuddyLabel("&Current Track:", current, this), current);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(follow);
    layout->addWidget(MakeButtons(this));
}

// m_props is the caller's object. Every toggle and swatch click changes it at once.
EvtListPropertiesDialog::EvtListPropertiesDialog(EvtListProperties& properties, QWidget* parent)
    : QDialog(parent), m_props(properties)
{
    setWindowTitle(QStringLiteral("Event List Properties"));
    auto* tabs = new QTabWidget(this);

    auto* general = new QWidget(tabs);
    auto* generalLayout = new QVBoxLayout(general);
    // Each entry ties a check box's text and object name to the bool field it edits.
    const struct {
        const char* text;
        const char* name;
        bool* value;
    } boxes[] = {
        {"Show &Elapsed Time for each event", "elapsed", &m_props.elapsed},
        {"Show &SMPTE Time for each event", "smpte", &m_props.smpte},
        {"Show events in &Color", "color", &m_props.color},
    };
    for (const auto& b : boxes) {
        auto* box = new QCheckBox(QString::fromUtf8(b.text), general);
        box->setObjectName(QString::fromLatin1(b.name));
        box->setChecked(*b.value);
        // The pointer is copied out of the array before capture, because boxes is local and is
        // gone once the constructor returns.
        bool* value = b.value;
        connect(box, &QCheckBox::toggled, this, [value](bool on) { *value = on; });
        generalLayout->addWidget(box);
    }
    generalLayout->addStretch();
    tabs->addTab(general, QStringLiteral("General"));

    auto* color = new QWidget(tabs);
    auto* colorLayout = new QGridLayout(color);
    m_slots = new QListWidget(color);
    m_slots->setObjectName(QStringLiteral("eventType"));
    // Slots without a name are skipped, so list rows and slot numbers can differ. Each item
    // therefore carries its slot number in Qt::UserRole, which Slot reads back.
    for (int s = 0; s < kEvtColorSlots; ++s) {
        if (!EvtSlotName(s))
            continue;
        auto* item = new QListWidgetItem(QString::fromUtf8(EvtSlotName(s)), m_slots);
        item->setData(Qt::UserRole, s);
    }
    // The row is selected before the signal is connected, so ShowSlot does not run while m_sample
    // is still null. ShowSlot is called explicitly at the end instead.
    m_slots->setCurrentRow(0);
    connect(m_slots, &QListWidget::currentRowChanged, this, &EvtListPropertiesDialog::ShowSlot);
    colorLayout->addWidget(BuddyLabel("&Event Type:", m_slots, color), 0, 0);
    colorLayout->addWidget(m_slots, 1, 0, 3, 1);
    m_sample = new QLabel(QStringLiteral("-- Sample Text --"), color);
    m_sample->setObjectName(QStringLiteral("sample"));
    m_sample->setAlignment(Qt::AlignCenter);
    m_sample->setAutoFillBackground(true);
    m_sample->setMinimumHeight(fontMetrics().height() * 2);
    colorLayout->addWidget(m_sample, 1, 1);
    for (const bool foreground : {true, false}) {
        auto* group =
            new QGroupBox(foreground ? QStringLiteral("Text") : QStringLiteral("Background"), color);
        auto* grid = new QGridLayout(group);
        grid->setSpacing(2);
        // Buttons go eight to a row, so i = 11 lands at row 1, column 3.
        for (int i = 0; i < 16; ++i) {
            auto* button = new QToolButton(group);
            button->setCheckable(true);
            button->setAutoRaise(false);
            button->setFixedSize(fontMetrics().height() + 4, fontMetrics().height() + 4);
            button->setStyleSheet(
                QStringLiteral("QToolButton { background: %1; border: 1px solid gray; }"
                               "QToolButton:checked { border: 3px solid palette(highlight); }")
                    .arg(ColorOf(EvtPalette()[size_t(i)]).name()));
            grid->addWidget(button, i / 8, i % 8);
            (foreground ? m_fg : m_bg).push_back(button);
            // A click stores that palette colour as the current slot's text or background.
            // ShowSlot then repaints the sample and moves the checked mark to the clicked swatch.
            connect(button, &QToolButton::clicked, this, [this, foreground, i] {
                (foreground ? m_props.fg : m_props.bg)[size_t(Slot())] = EvtPalette()[size_t(i)];
                ShowSlot();
            });
        }
        colorLayout->addWidget(group, foreground ? 2 : 3, 1);
    }
    tabs->addTab(color, QStringLiteral("Color"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(MakeButtons(this));
    ShowSlot();
}

// Falls back to slot 0 when the list has no current item.
int EvtListPropertiesDialog::Slot() const
{
    const QListWidgetItem* item = m_slots->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

// Paints the sample in the slot's colours. In each row it checks every swatch whose palette colour
// equals the stored one, so a stored colour outside the first sixteen entries leaves that row
// unchecked.
void EvtListPropertiesDialog::ShowSlot()
{
    const size_t s = size_t(Slot());
    QPalette pal = m_sample->palette();
    pal.setColor(QPalette::Window, ColorOf(m_props.bg[s]));
    pal.setColor(QPalette::WindowText, ColorOf(m_props.fg[s]));
    m_sample->setPalette(pal);
    for (size_t i = 0; i < 16; ++i) {
        m_fg[i]->setChecked(EvtPalette()[i] == m_props.fg[s]);
        m_bg[i]->setChecked(EvtPalette()[i] == m_props.bg[s]);
    }
}

}  // namespace kv
