#pragma once

#include <QDialog>

#include <functional>

#include "transport/midiconfigure.h"

class QComboBox;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace kv {

// "MIDI Configure": the pages "Input" and "Output", each an available list,
// a ports list and "<-- &Add" / "&Delete" between them; the input page also
// chooses the "&Sync Port:". The lists are the pages object's; OK hands it
// to apply, and a configuration the engine refuses keeps the sheet open.
class MidiConfigureDialog : public QDialog {
    Q_OBJECT
public:
    using Apply = std::function<bool(const MidiConfigurePages& pages)>;
    MidiConfigureDialog(MidiConfigurePages& pages, Apply apply, QWidget* parent = nullptr);

    QTabWidget* Tabs() const { return m_tabs; }
    QListWidget* AvailableList(MidiConfigurePages::Page page) const { return m_available[page]; }
    QListWidget* PortsList(MidiConfigurePages::Page page) const { return m_ports[page]; }
    QPushButton* AddButton(MidiConfigurePages::Page page) const { return m_add[page]; }
    QPushButton* DeleteButton(MidiConfigurePages::Page page) const { return m_delete[page]; }
    QComboBox* SyncBox() const { return m_sync; }

    void accept() override;

private:
    QWidget* MakePage(MidiConfigurePages::Page page, const char* availableLabel, const char* portsLabel);
    void Fill(MidiConfigurePages::Page page);
    void UpdateButtons(MidiConfigurePages::Page page);

    MidiConfigurePages& m_pages;
    Apply m_apply;
    QTabWidget* m_tabs = nullptr;
    QListWidget* m_available[2] = {};
    QListWidget* m_ports[2] = {};
    QPushButton* m_add[2] = {};
    QPushButton* m_delete[2] = {};
    QComboBox* m_sync = nullptr;
};

}  // namespace kv
