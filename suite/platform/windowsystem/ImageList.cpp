/*
 * Wraps an image-list handle of the window-system layer. The object owns the handle and destroys
 * it on destruction. The static members take any raw handle.
 */
#include <zeltwerk2010/ImageList.h>

#include "platform/windowsystem/Window.h"

#include <utility>

namespace zw {

ImageList::ImageList(int width, int height)
    : m_handle(win::ImageList_Create(width, height, win::ILC_COLOR32 | win::ILC_MASK, 0, 0))
{
}

ImageList::~ImageList()
{
    if (m_handle)
        win::ImageList_Destroy(m_handle);
}

ImageList::ImageList(ImageList&& other) noexcept : m_handle(std::exchange(other.m_handle, 0)) {}

ImageList& ImageList::operator=(ImageList&& other) noexcept
{
    // Swapping hands the old list to `other`, whose destructor destroys it.
    std::swap(m_handle, other.m_handle);
    return *this;
}

int ImageList::add(const QImage& image) { return win::imageListAppend(m_handle, image); }

int ImageList::count(qintptr list) { return win::ImageList_GetImageCount(list); }

QImage ImageList::image(qintptr list, int index) { return win::imageListImage(list, index); }

} // namespace zw
