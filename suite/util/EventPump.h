#pragma once

#include <QElapsedTimer>

#include <functional>

// Keeps the interface responsive during a long loop: called after each step,
// it runs its event processing at the first call and then whenever Interval
// milliseconds have passed, so a loop of many short steps is not slowed by a
// wait per step.
namespace zw::util {

class EventPump {
public:
    static constexpr qint64 Interval = 10;

    explicit EventPump(std::function<void()> processEvents) : m_processEvents(std::move(processEvents)) {}

    void operator()();

private:
    std::function<void()> m_processEvents;
    QElapsedTimer m_sinceLast;
};

} // namespace zw::util
