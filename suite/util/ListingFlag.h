#pragma once

// The listing-in-progress flag of the calling thread: a folder listing sets it
// while it runs and stops once anything clears it (a new listing started from
// an event handler, or the end of a utility object).
namespace zw::util {

bool listingRunning();
void setListingRunning(bool running);

} // namespace zw::util
