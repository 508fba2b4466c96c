#include "util/EventPump.h"

#include <QCoreApplication>

namespace zw::util {

void EventPump::operator()()
{
    if (m_sinceLast.isValid() && m_sinceLast.elapsed() < Interval)
        return;
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
    m_sinceLast.start();
}

} // namespace zw::util
