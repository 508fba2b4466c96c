#include "util/IXPThreadState.h"

#include <zeltwerk2010/clsStrAppend.h>

IXPThreadState& IXPThreadState::current()
{
    thread_local IXPThreadState state;
    return state;
}

IXPThreadState::IXPThreadState() = default;
IXPThreadState::~IXPThreadState() = default;

void IXPThreadState::buildBarcodeTable(const void* object)
{
    barcodeTable = Code39::buildTable();
    barcodeTableBuilders.insert(object);
}

void IXPThreadState::objectEnded(const void* object)
{
    hexRoutines.reset();
    if (barcodeTableBuilders.erase(object) != 0)
        barcodeTable.reset();
    listingInProgress = false;
    builder.reset();
}
