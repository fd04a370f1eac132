#pragma once

#include <QObject>

#include <cstdint>

#include "song/timemaps.h"

class QLabel;
class QWidget;

namespace kv {

class KVSpinButton;

// A plain number field of the controls library: the spin's own edit takes
// the focus, so that Tab and a label's mnemonic land where typing goes.
// chars: the widest number it shows, in digits.
KVSpinButton* MakeNumberSpin(int32_t min, int32_t max, int32_t value, int chars, QWidget* parent);

// A label whose mnemonic reaches buddy.
QLabel* MakeBuddyLabel(const char* text, QWidget* buddy, QWidget* parent);

// A time field: the spin's edit shows the time in the song's time format,
// typed text is read the same way, and the arrows move the part of the time
// under the caret. Times stay in min..max.
class TimeSpin : public QObject {
    Q_OBJECT
public:
    TimeSpin(const TimeParams& params, int32_t min, int32_t max, int32_t tick, QWidget* parent);

    KVSpinButton* Spin() const { return m_spin; }
    // The time the field holds, reading what was typed.
    int32_t Value();

signals:
    void changed();

private:
    void Notified(int code);
    int32_t Clamped(int64_t tick) const;

    TimeParams m_params;
    int32_t m_min;
    int32_t m_max;
    KVSpinButton* m_spin = nullptr;
    int m_caret = -1;
};

}  // namespace kv
