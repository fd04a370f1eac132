/*
 * Wraps a QTimer whose timeout calls Fire; Start refuses intervals of zero or less and reports
 * whether the timer runs.
 */
#include "platform/qt/qttimer.h"

namespace kv {

QtTimer::QtTimer(const std::string& objectName)
{
    m_timer.setObjectName(QString::fromStdString(objectName));
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { Fire(); });
}

bool QtTimer::Start(int intervalMs)
{
    if (intervalMs <= 0)
        return false;
    m_timer.start(intervalMs);
    return m_timer.isActive();
}

}  // namespace kv
