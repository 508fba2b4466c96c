// A broken invariant names where it broke and what, and stops the process, so
// the test or fuzz run that meets it stops there.
#include "Invariant.h"

#include <gtest/gtest.h>

#include <csignal>

TEST(InvariantDeathTest, BrokenOneNamesFileLineAndConditionAndAborts)
{
    const int pages = 0;
    EXPECT_EXIT(ZW_INVARIANT(pages > 0), ::testing::KilledBySignal(SIGABRT),
                "InvariantTest\\.cpp:[0-9]+: invariant broken: pages > 0");
}
