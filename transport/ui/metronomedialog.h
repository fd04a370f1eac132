#pragma once

#include <QDialog>

#include <array>

#include "transport/metronome.h"

class QCheckBox;
class QRadioButton;

namespace kv {

class KVSpinButton;

// "MIDI Metronome": the accent and other clicks (note, channel,
// velocity), the type, the port, "Only during Record", and the count-in.
// OK writes every field into the form.
class MetronomeDialog : public QDialog {
    Q_OBJECT
public:
    explicit MetronomeDialog(MetronomeForm& form, QWidget* parent = nullptr);

    // which: 0 the accent, 1 the other notes; field: 0 note, 1 channel, 2 velocity.
    KVSpinButton* ClickSpin(int which, int field) const { return m_click[which][field]; }
    QRadioButton* TypeButton(int type) const { return m_types[type]; }
    KVSpinButton* PortSpin() const { return m_port; }
    KVSpinButton* CountInSpin() const { return m_countIn; }
    QCheckBox* RecordOnlyBox() const { return m_recOnly; }
    QCheckBox* CountInRecordBox() const { return m_cntRec; }

    void accept() override;

private:
    MetronomeForm& m_form;
    std::array<std::array<KVSpinButton*, 3>, 2> m_click{};
    std::array<QRadioButton*, 3> m_types{};
    KVSpinButton* m_port = nullptr;
    QCheckBox* m_recOnly = nullptr;
    KVSpinButton* m_countIn = nullptr;
    QCheckBox* m_cntRec = nullptr;
};

}  // namespace kv
