#pragma once

#include <QDialog>

#include <functional>

#include "libraries/selectpatch.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTreeWidget;

namespace kv {

class KVSpinButton;

// The "Select Patch" dialog over a PatchChooser, which holds every rule: the
// dialog fills its widgets from the chooser and hands it what the user
// changes. Everything works from the keyboard: the labels' mnemonics reach
// each field, the arrow keys step the number fields and move in the list,
// Enter is OK; a double click on an entry is OK too.
class SelectPatchDialog : public QDialog {
    Q_OBJECT
public:
    explicit SelectPatchDialog(PatchChooser& chooser, QWidget* parent = nullptr);

    QTreeWidget* PatchList() const { return m_list; }
    QCheckBox* SortBox() const { return m_sort; }
    QLineEdit* FindField() const { return m_find; }
    QComboBox* SetBox() const { return m_sets; }
    KVSpinButton* PatchSpin() const { return m_patch; }
    KVSpinButton* BankSpin(int field) const { return m_bank[field == 0 ? 0 : 1]; }

private:
    void FillList();
    void ShowSelection();
    void ShowFields();
    void PatchEdited();
    void BankEdited();

    PatchChooser& m_chooser;
    // Set while the dialog writes its own widgets, so that what it writes is
    // not taken for the user's change.
    bool m_updating = false;
    QTreeWidget* m_list = nullptr;
    QCheckBox* m_sort = nullptr;
    KVSpinButton* m_patch = nullptr;
    KVSpinButton* m_bank[2] = {nullptr, nullptr};
    QLineEdit* m_find = nullptr;
    QComboBox* m_sets = nullptr;
};

// What the caller hands the dialog and what it gets back.
struct SelectPatchArgs {
    int port = 0;
    int channel = 0;
    // In: the track's patch (a program outside 0..127 starts at 0). Out,
    // after OK: the chosen program 0..127 and bank (-1 none).
    int program = 0;
    int bank = -1;
    int patchBase = 1;  // "PatchBse": 0 or 1
    // In and out, whether OK or Cancel: the program-wide "SortPatch" setting.
    bool sortByName = false;
    // Out, whether OK or Cancel: a set was assigned to the port and channel
    // (and saved), so the views' patch texts may read differently.
    bool assignmentChanged = false;
    // Called with program and bank on every change the user makes to the
    // list, the patch or a bank field; the track list passes SendProgram on
    // the track's port and channel. Empty: nothing sounds.
    std::function<void(int program, int bank)> sound;
};

// Shows "Select Patch" modally; true after OK, with program and bank set.
bool SelectPatch(QWidget* parent, PatchLibrary& library, SelectPatchArgs& args);

}  // namespace kv
