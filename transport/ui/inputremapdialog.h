#pragma once

#include <QDialog>

#include <array>

#include "transport/inputremap.h"

class QRadioButton;

namespace kv {

class KVSpinButton;

// "MIDI Input Remap": pass through, follow the current track, or a target
// channel (1..16) for each incoming channel; the sixteen fields are enabled
// only for the third choice. OK writes the choice and the fields into the
// form.
class InputRemapDialog : public QDialog {
    Q_OBJECT
public:
    explicit InputRemapDialog(InputRemapForm& form, QWidget* parent = nullptr);

    QRadioButton* Choice(int mode) const { return m_choices[mode]; }
    KVSpinButton* ChannelSpin(int incoming) const { return m_channels[incoming]; }

    void accept() override;

private:
    void ShowEnabling();

    InputRemapForm& m_form;
    std::array<QRadioButton*, 3> m_choices{};
    std::array<KVSpinButton*, 16> m_channels{};
};

}  // namespace kv
