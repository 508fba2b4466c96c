#include "util/ListingFlag.h"

#include "util/IXPThreadState.h"

namespace zw::util {

// The flag is part of the state the utility objects of a thread share.
bool listingRunning()
{
    return IXPThreadState::current().listingInProgress;
}

void setListingRunning(bool value)
{
    IXPThreadState::current().listingInProgress = value;
}

} // namespace zw::util
