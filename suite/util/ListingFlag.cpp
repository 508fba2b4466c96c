#include "util/ListingFlag.h"

namespace zw::util {
namespace {
thread_local bool running = false;
} // namespace

bool listingRunning()
{
    return running;
}

void setListingRunning(bool value)
{
    running = value;
}

} // namespace zw::util
