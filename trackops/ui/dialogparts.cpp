/*
 * Supplies the widgets and helpers that the Track-menu dialogs share: UTF-8 conversion, labelled
 * fields, the region combo, and OK/Cancel. It also provides setters that show a form's state in
 * combo boxes and radio groups without emitting change signals. That lets each dialog's Refresh
 * run after every edit without looping back into itself.
 */
#include "trackops/ui/dialogparts.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

#include "controls/ui/kvspinbutton.h"

namespace kv {

QString Qs(std::string_view text)
{
    // Passes the size explicitly, so a view that is not null-terminated still converts exactly its
    // own characters.
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QLabel* BuddyLabel(std::string_view text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(Qs(text), parent);
    label->setBuddy(buddy);
    return label;
}

QComboBox* MakeRegionBox(QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("region"));
    for (int r = 0; r < kRegionCount; ++r)
        box->addItem(Qs(RegionText(r)));
    return box;
}

QDialogButtonBox* MakeButtons(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

void ShowEntries(QComboBox* box, const std::vector<std::string>& entries)
{
    // Compares the count and then each text in turn. An unchanged list is kept as it is instead of
    // being cleared, so the box keeps its current index.
    bool same = box->count() == int(entries.size());
    for (int i = 0; same && i < box->count(); ++i)
        same = box->itemText(i) == Qs(entries[size_t(i)]);
    if (same)
        return;
    const QSignalBlocker blocker(box);
    box->clear();
    for (const std::string& entry : entries)
        box->addItem(Qs(entry));
}

void ShowEntry(QComboBox* box, int entry)
{
    if (box->currentIndex() == entry)
        return;
    const QSignalBlocker blocker(box);
    // An entry past the end shows nothing (-1); for example, entry 5 in a box with 3 entries.
    box->setCurrentIndex(entry < box->count() ? entry : -1);
}

void ShowChoice(const std::vector<QAbstractButton*>& group, int chosen)
{
    for (int i = 0; i < int(group.size()); ++i) {
        QAbstractButton* button = group[size_t(i)];
        const QSignalBlocker blocker(button);
        // Only the chosen button is checked here; the others are not unchecked by this loop.
        if (i == chosen)
            button->setChecked(true);
        button->setFocusPolicy(i == chosen ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

FormSpin* NumberSpin(std::function<const NumberField&()> field, std::function<void(int64_t)> set, int chars,
                     const char* name, QWidget* parent)
{
    // Only field and set are filled in; the other FieldAccess members keep their defaults.
    return TextSpin({.field = std::move(field), .set = std::move(set)}, chars, name, parent);
}

FormSpin* TextSpin(FieldAccess access, int chars, const char* name, QWidget* parent)
{
    auto* spin = new FormSpin(std::move(access), chars, parent);
    spin->Spin()->setObjectName(QString::fromUtf8(name));
    return spin;
}

}  // namespace kv
