#include "util/IXPThreadState.h"

#include <zeltwerk2010/clsStrAppend.h>

IXPThreadState& IXPThreadState::current()
{
    thread_local IXPThreadState state;
    return state;
}

IXPThreadState::IXPThreadState() = default;
IXPThreadState::~IXPThreadState() = default;

void IXPThreadState::objectEnded(bool builtBarcodeTable)
{
    hexRoutines.reset();
    if (builtBarcodeTable)
        barcodeTable.reset();
    listingInProgress = false;
    builder.reset();
}
