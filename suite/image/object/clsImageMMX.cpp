#include <zeltwerk2010/clsImageMMX.h>

#include <limits>

clsImageMMX::clsImageMMX(QObject* parent) : QObject(parent) {}

clsImageMMX::~clsImageMMX()
{
    DestroyDIB();
}

uchar* clsImageMMX::bits()
{
    return m_pixels.empty() ? nullptr : m_pixels.data();
}

const uchar* clsImageMMX::bits() const
{
    return m_pixels.empty() ? nullptr : m_pixels.data();
}

bool clsImageMMX::InitializeDIB(int width, int height)
{
    DestroyDIB();
    if (width <= 0 || height == 0)
        return false;
    if (height < 0)
        height = -height;
    const qint64 bytes = qint64(width) * height * 4;
    if (bytes > std::numeric_limits<int>::max())
        return false;
    m_pixels.assign(size_t(bytes), 0);
    m_width = width;
    m_height = height;
    m_alpha = true;
    m_imageType = zw::imgNone;
    return true;
}

void clsImageMMX::DestroyDIB()
{
    m_pixels.clear();
    m_pixels.shrink_to_fit();
    m_width = m_height = 0;
    m_alpha = false;
    m_imageType = zw::imgError;
    m_originalFormat.clear();
}

void clsImageMMX::EraseDIB()
{
    std::fill(m_pixels.begin(), m_pixels.end(), uchar(0));
    if (!m_pixels.empty())
        m_imageType = zw::imgNone;
}
