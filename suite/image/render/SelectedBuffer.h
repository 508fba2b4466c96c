#pragma once

#include <zeltwerk2010/clsImageMMX.h>

#include "image/object/clsImageMMXPrivate.h"

#include <optional>

// Selects an image's buffer into its own DC for the length of a call and puts
// back the selection state it found.
class SelectedBuffer {
public:
    explicit SelectedBuffer(clsImageMMX& image)
        : m_image(image), m_wasSelected(clsImageMMXPrivate::get(image).bufferSelected())
    {
        m_dc = image.LoadDIBinDC(true);
    }
    ~SelectedBuffer()
    {
        if (!m_wasSelected)
            m_image.LoadDIBinDC(false);
    }
    SelectedBuffer(const SelectedBuffer&) = delete;
    SelectedBuffer& operator=(const SelectedBuffer&) = delete;

    qintptr dc() const { return m_dc; }

private:
    clsImageMMX& m_image;
    bool m_wasSelected;
    qintptr m_dc = 0;
};

// Where a drawing call lands: the host image's buffer when one is given,
// selected for the length of the call, otherwise the caller's DC.
class DrawingTarget {
public:
    DrawingTarget(qintptr dc, clsImageMMX* host) : m_dc(dc)
    {
        if (host) {
            m_host.emplace(*host);
            m_dc = m_host->dc();
        }
    }

    qintptr dc() const { return m_dc; }

private:
    std::optional<SelectedBuffer> m_host;
    qintptr m_dc;
};
