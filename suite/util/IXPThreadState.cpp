/*
 * Holds one state per thread, made on the first call to current(); objectEnded drops the parts
 * made on demand, and pictureImage makes the image object on first use, so callers always get a
 * reference.
 */
#include "util/IXPThreadState.h"

#include "window/clsSkinForm.h"

#include <zeltwerk2010/clsImageMMX.h>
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
    // The table goes only when this object built it; other builders on the thread stay recorded.
    if (barcodeTableBuilders.erase(object) != 0)
        barcodeTable.reset();
    listingInProgress = false;
    builder.reset();
    image.reset();
    skins.clear(); // each restores its form
}

clsImageMMX& IXPThreadState::pictureImage()
{
    if (!image)
        image = std::make_unique<clsImageMMX>();
    return *image;
}
