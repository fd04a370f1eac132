#pragma once

#include <QDialog>

#include "sysex/sysexcustomize.h"

class QLineEdit;
class QTreeWidget;

namespace kv {

class KVSpinButton;
class SettingsStore;

// "MIDI System Exclusive Customize": a thin skin over its rules. Controls by
// object name: list, title, sysex, new, delete, extension, delay, port,
// bufferSize.
class SysExCustomizeDialog : public QDialog {
    Q_OBJECT
public:
    SysExCustomizeDialog(SysExCustomize& form, SettingsStore& store, QWidget* parent = nullptr);

    void accept() override;

private:
    void ShowList();
    void ShowEntry();
    void SelectChosen();
    // Beeps and puts the focus on the field a failed commit names; false then.
    bool Handle(SysExCustomize::Fault fault);
    void TakeSettings();

    SysExCustomize& m_form;
    SettingsStore& m_store;
    QTreeWidget* m_list = nullptr;
    QLineEdit* m_title = nullptr;
    QLineEdit* m_sysEx = nullptr;
    QLineEdit* m_extension = nullptr;
    KVSpinButton* m_delay = nullptr;
    KVSpinButton* m_port = nullptr;
    KVSpinButton* m_size = nullptr;
    bool m_showing = false;
};

}  // namespace kv
