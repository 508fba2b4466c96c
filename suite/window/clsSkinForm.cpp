/*
 * Cuts a form's window to the shape of a picture. Every key-coloured pixel is removed from a
 * rectangle the picture's size, the result is given to the window as its region, and the picture
 * is shown on the form. The object keeps its own master region and a list of the windows it
 * shaped. This lets RemoveShape, which the destructor also runs, restore each window and free the
 * region. A call with a form and a non-empty picture first removes earlier shapes.
 */
#include "window/clsSkinForm.h"

#include "image/dib/clsImage.h"

#include <QPalette>
#include <QPixmap>
#include <QVariant>
#include <QWidget>

#include <algorithm>

using namespace zw::win;
namespace gdi = zw::gdi;

namespace {

// Each pixel is read as three bytes in blue, green, red order, as keyed compares them.
constexpr int bytesPerPixel = 3;

HWND windowOfForm(QObject* form)
{
    const QVariant hwnd = form->property("hwnd");
    if (hwnd.isValid())
        return HWND(hwnd.toLongLong());
    return form->isWidgetType() ? handleOf(static_cast<QWidget*>(form)) : 0;
}

// The form shows the picture: through its own "Picture" property, or as a widget's background.
void showPicture(QObject* form, const zw::StdPicture& picture)
{
    // If the form has the property, the property takes the picture. Only otherwise is a widget's
    // palette used.
    if (form->property("Picture").isValid()) {
        form->setProperty("Picture", QVariant::fromValue(picture));
        return;
    }
    if (!form->isWidgetType())
        return;
    auto* widget = static_cast<QWidget*>(form);
    QPalette palette = widget->palette();
    palette.setBrush(QPalette::Window, QPixmap::fromImage(gdi::ImageFromBitmap(picture.Handle())));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace

clsSkinForm::clsSkinForm(QObject* parent) : QObject(parent) {}

clsSkinForm::~clsSkinForm() { RemoveShape(); }

void clsSkinForm::CreateFormPicture(const zw::StdPicture& picture, QObject* form, quint8 R, quint8 G, quint8 B)
{
    clsImage image;
    image.CreateFromPicture(picture);
    // This returns before RemoveShape, so a null form or an empty picture leaves any earlier shape
    // in place.
    if (!form || !image.Width() || !image.Height())
        return;
    RemoveShape();
    const int width = image.Width();
    const int height = image.Height();
    m_region = gdi::CreateRectRgn(0, 0, width, height);
    // Key-colour runs down each column are cut out; rows are stored bottom-up.
    const auto keyed = [&](int x, int y) {
        // Row y counted from the top is row height-1-y in the buffer: with height 100, y = 0 reads
        // buffer row 99.
        const uchar* pixel = image.bits() + std::size_t(height - 1 - y) * image.BytesPerScanLine() + std::size_t(x) * bytesPerPixel;
        return pixel[0] == B && pixel[1] == G && pixel[2] == R;
    };
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height;) {
            if (!keyed(x, y)) {
                ++y;
                continue;
            }
            const int first = y;
            while (y < height && keyed(x, y))
                ++y;
            const gdi::HRGN run = gdi::CreateRectRgn(x, first, x + 1, y);
            // Runs in a column never overlap and columns are disjoint, so XOR with each run
            // removes exactly that run. Key pixels at x = 5, y = 10..19 remove the rectangle
            // (5,10)-(6,20).
            gdi::CombineRgn(m_region, m_region, run, gdi::RGN_XOR);
            gdi::DeleteObject(run);
        }
    }
    const HWND window = windowOfForm(form);
    // the window owns the region it is given: each gets a copy
    const gdi::HRGN copy = gdi::CreateRectRgn(0, 0, 0, 0);
    gdi::CombineRgn(copy, m_region, 0, gdi::RGN_COPY);
    // If the call fails, the copy stays with this object and is deleted here. If it succeeds, the
    // window is listed once, however often it is shaped.
    if (SetWindowRgn(window, copy, true)) {
        if (std::find(m_windows.begin(), m_windows.end(), window) == m_windows.end())
            m_windows.push_back(window);
    } else {
        gdi::DeleteObject(copy);
    }
    showPicture(form, picture);
}

void clsSkinForm::RemoveShape()
{
    // A null region gives each listed window its whole area again.
    for (const HWND window : m_windows)
        SetWindowRgn(window, 0, true);
    m_windows.clear();
    if (m_region)
        gdi::DeleteObject(m_region);
    m_region = 0;
}
