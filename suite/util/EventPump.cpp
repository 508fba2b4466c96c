/*
 * Runs the events unless less than Interval ms have passed; an unstarted timer is invalid, so the
 * first call always runs.
 */
#include "util/EventPump.h"

namespace zw::util {

void EventPump::operator()()
{
    if (m_sinceLast.isValid() && m_sinceLast.elapsed() < Interval)
        return;
    m_processEvents();
    m_sinceLast.start();
}

} // namespace zw::util
