#pragma once

#include <zeltwerk2010/Export.h>

#include <QImage>

namespace zw {

// An image list of the library, for the members that take one
// (clsDragDrop's hImagelist). The list goes with the object.
class ZW_EXPORT ImageList {
public:
    // A list of images of this size; its handle is 0 when the size is not positive.
    ImageList(int width, int height);
    ~ImageList();
    ImageList(ImageList&& other) noexcept;
    ImageList& operator=(ImageList&& other) noexcept;
    ImageList(const ImageList&) = delete;
    ImageList& operator=(const ImageList&) = delete;

    qintptr handle() const { return m_handle; }
    // Appends the image, scaled to the list's size, keeping its alpha; its index, -1 on failure.
    int add(const QImage& image);

    // The images of any list of the library, such as the one GetCurrentSystemHlml names.
    static int count(qintptr list);
    static QImage image(qintptr list, int index); // null when the list has no such image

private:
    qintptr m_handle = 0;
};

} // namespace zw
