#pragma once

#include <QDialog>

#include <array>
#include <string>
#include <vector>

#include "transport/midioptions.h"
#include "transport/resetpage.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace kv {

class KVSpinButton;
class Messages;

// "MIDI Options": the pages "General", "Advanced" and "Reset". The first two
// edit the form, the Reset page the reset texts. OK writes the fields into
// the form and, when the Reset page was opened, parses its texts into the
// table; a text that is no hexadecimal is reported (410) and shown, and the
// sheet stays open with nothing stored.
class MidiOptionsDialog : public QDialog {
    Q_OBJECT
public:
    // ports: the output ports' lines ("1: name").
    MidiOptionsDialog(MidiOptionsForm& form, ResetPageForm& resets, ResetTable& table,
                      const std::vector<std::string>& ports, Messages& messages, QWidget* parent = nullptr);

    QTabWidget* Tabs() const { return m_tabs; }
    QComboBox* ThruPortBox() const { return m_thruPort; }
    QComboBox* RealTimePortBox() const { return m_rtPort; }
    KVSpinButton* TimerSpin() const { return m_timer; }
    QComboBox* ClockTypeBox() const { return m_clockType; }
    QLineEdit* StartTimeEdit() const { return m_startTime; }
    QComboBox* TimeFormatBox() const { return m_timeFormat; }
    QPushButton* ResetDefaultsButton() const { return m_resetDefaults; }
    // 0 Freewheel, 1 Auto Start, then the seven MIDI message boxes in order.
    QCheckBox* Box(int index) const { return m_boxes[size_t(index)]; }
    QComboBox* ResetPortBox() const { return m_resetPort; }
    QRadioButton* ResetTypeButton(bool manual) const { return m_resetType[manual ? 1 : 0]; }
    QLineEdit* ChannelResetEdit() const { return m_channelReset; }
    QLineEdit* SysExResetEdit() const { return m_sysexReset; }
    QPushButton* ResetToDefaultButton() const { return m_resetToDefault; }
    // Whether the Reset page was shown: only then does OK store its texts.
    bool ResetPageOpened() const { return m_resetOpened; }

    void accept() override;

private:
    QWidget* MakeGeneral(const std::vector<std::string>& ports);
    QWidget* MakeAdvanced();
    QWidget* MakeReset(const std::vector<std::string>& ports);
    void ShowBoxes();
    void ReadBoxes();
    void StartTimeEdited();
    void KeepResetTexts();
    void ShowResetTexts();

    MidiOptionsForm& m_form;
    ResetPageForm& m_resets;
    ResetTable& m_table;
    Messages& m_messages;
    QTabWidget* m_tabs = nullptr;
    QComboBox* m_thruPort = nullptr;
    QComboBox* m_rtPort = nullptr;
    KVSpinButton* m_timer = nullptr;
    QComboBox* m_clockType = nullptr;
    QLineEdit* m_startTime = nullptr;
    QComboBox* m_timeFormat = nullptr;
    QPushButton* m_resetDefaults = nullptr;
    std::array<QCheckBox*, 9> m_boxes{};
    QComboBox* m_resetPort = nullptr;
    std::array<QRadioButton*, 2> m_resetType{};
    QLineEdit* m_channelReset = nullptr;
    QLineEdit* m_sysexReset = nullptr;
    QPushButton* m_resetToDefault = nullptr;
    bool m_resetOpened = false;
};

}  // namespace kv
