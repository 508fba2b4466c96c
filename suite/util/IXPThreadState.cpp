#include "util/IXPThreadState.h"

#include "image/window/clsSkinForm.h"

#include <zeltwerk2010/clsImageMMX.h>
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
    image.reset();
    skins.clear(); // each restores its form
}

clsImageMMX& IXPThreadState::pictureImage()
{
    if (!image)
        image = std::make_unique<clsImageMMX>();
    return *image;
}
