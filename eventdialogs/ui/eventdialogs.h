#pragma once

#include <QDialog>
#include <QPointer>

#include <vector>

#include "eventdialogs/eventeditor.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace kv {

class FormSpin;
class Messages;

// One event dialog ("Note Event" ... "System Exclusive"), built from the
// fields its form has. OK hands the choice to the form, which may keep the
// dialog open with a message.
class EventDialog : public QDialog {
    Q_OBJECT
public:
    EventDialog(EventForm& form, Messages& messages, QWidget* parent = nullptr);
    void accept() override;

private:
    void Refresh();
    QComboBox* Combo(EventField field, const char* name);
    // "Patch &Name:" and the rows that go with it, for a form with names.
    QLayout* PatchNamesColumn(QFormLayout* fields);
    void FillPatchNames();
    void ShowPatchName();

    EventForm& m_form;
    Messages& m_messages;
    std::vector<FormSpin*> m_spins;
    std::vector<std::pair<EventField, QComboBox*>> m_combos;
    std::vector<QAbstractButton*> m_scale;
    QLineEdit* m_text = nullptr;
    QPlainTextEdit* m_sysex = nullptr;
    QLabel* m_length = nullptr;
    QCheckBox* m_shift = nullptr;
    QTreeWidget* m_names = nullptr;
    QCheckBox* m_sortNames = nullptr;
    QLineEdit* m_findName = nullptr;
    QComboBox* m_patchSets = nullptr;
    // The chooser the names list shows: another one (a new channel) fills it anew.
    const PatchChooser* m_namesShown = nullptr;
    bool m_refreshing = false;
};

// "Insert Event" and "Search Event": the kinds as radio buttons.
class EventKindDialog : public QDialog {
    Q_OBJECT
public:
    EventKindDialog(KindForm& form, QWidget* parent = nullptr);
};

class EventSlideDialog : public QDialog {
    Q_OBJECT
public:
    EventSlideDialog(EventSlideForm& form, QWidget* parent = nullptr);
};

class ArpeggioDialog : public QDialog {
    Q_OBJECT
public:
    ArpeggioDialog(ArpeggioForm& form, QWidget* parent = nullptr);
};

class EditGroupDialog : public QDialog {
    Q_OBJECT
public:
    EditGroupDialog(EditGroupForm& form, QWidget* parent = nullptr);
};

class PasteSelectionDialog : public QDialog {
    Q_OBJECT
public:
    PasteSelectionDialog(PasteForm& form, QWidget* parent = nullptr);
};

// The event dialogs as the program shows them: modal over the parent.
class QtEventDialogs : public EventDialogHost {
public:
    QtEventDialogs(QWidget* parent, Messages& messages) : m_parent(parent), m_messages(messages) {}
    bool RunEvent(EventForm& form) override;
    bool RunKind(KindForm& form) override;
    bool RunSlide(EventSlideForm& form) override;
    bool RunArpeggio(ArpeggioForm& form) override;
    bool RunEditGroup(EditGroupForm& form) override;

private:
    QPointer<QWidget> m_parent;
    Messages& m_messages;
};

}  // namespace kv
