#pragma once

#include <QTimer>
#include <string>

#include "platform/timer.h"

namespace kv {

// A Timer on a QTimer of the main thread's event loop. The object name
// lets the program's tests find the timer it stands for.
class QtTimer : public Timer {
public:
    explicit QtTimer(const std::string& objectName = {});

    bool Start(int intervalMs) override;
    void Stop() override { m_timer.stop(); }

    QTimer& timer() { return m_timer; }

private:
    QTimer m_timer;
};

}  // namespace kv
