#pragma once

#include <QElapsedTimer>

// Keeps the interface responsive during long loops: called after each step,
// it processes the pending events at its first call and then whenever
// Interval milliseconds have passed, so a loop of many short steps is not
// slowed by a wait per step.
namespace zw::util {

class EventPump {
public:
    static constexpr qint64 Interval = 10;

    void operator()();

private:
    QElapsedTimer m_sinceLast;
};

} // namespace zw::util
