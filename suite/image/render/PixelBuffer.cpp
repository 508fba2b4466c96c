#include "image/render/PixelBuffer.h"

#include <cstdlib>
#include <limits>
#include <mutex>
#include <utility>

namespace {

// The C library often maps blocks this large afresh on every request, and the
// kernel faults a fresh mapping in 4 KB at a time, which can cost more than
// drawing into it. The last one freed is kept for the next request of
// the same size, so drawing the same picture again (a repaint) reuses memory
// that is already in place.
constexpr std::size_t largeBlock = std::size_t(4) << 20;
// Larger blocks are freed at once: keeping them would hold too much memory.
constexpr std::size_t largestKeptBlock = std::size_t(64) << 20;

class SpareBlock {
public:
    void* take(std::size_t bytes)
    {
        const std::lock_guard lock(m_mutex);
        if (!m_block || m_bytes != bytes)
            return nullptr;
        return std::exchange(m_block, nullptr);
    }
    // Keeps `block`, freeing the one kept before.
    void keep(void* block, std::size_t bytes) noexcept
    {
        void* previous = nullptr;
        {
            const std::lock_guard lock(m_mutex);
            previous = std::exchange(m_block, block);
            m_bytes = bytes;
        }
        std::free(previous);
    }

private:
    std::mutex m_mutex;
    void* m_block = nullptr;
    std::size_t m_bytes = 0;
};

SpareBlock& spareBlock()
{
    static SpareBlock spare;
    return spare;
}

bool sizeAccepted(int w, int h)
{
    return w > 0 && h > 0 && qint64(w) * h * 4 <= std::numeric_limits<int>::max();
}

} // namespace

bool isLargePixelBlock(std::size_t bytes)
{
    return bytes >= largeBlock;
}

void* allocateLargePixelBlock(std::size_t bytes)
{
    if (void* spare = spareBlock().take(bytes))
        return spare;
    void* block = std::malloc(bytes);
    if (!block)
        throw std::bad_alloc();
    return block;
}

void freeLargePixelBlock(void* block, std::size_t bytes) noexcept
{
    if (bytes > largestKeptBlock)
        std::free(block);
    else
        spareBlock().keep(block, bytes);
}

bool PixelBuffer::allocate(int w, int h)
{
    if (!allocateUnfilled(w, h))
        return false;
    bytes.assign(bytes.size(), 0);
    return true;
}

bool PixelBuffer::allocateUnfilled(int w, int h)
{
    bytes.clear();
    width = height = 0;
    if (!sizeAccepted(w, h))
        return false;
    bytes.resize(std::size_t(w) * std::size_t(h) * 4);
    width = w;
    height = h;
    return true;
}
