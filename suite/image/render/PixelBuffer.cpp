#include "image/render/PixelBuffer.h"

#include <cstdlib>
#include <limits>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {

// The C library maps blocks from this size afresh on every request and the
// kernel then faults them in 4 KB at a time, which costs more than drawing
// into them. 2 MB pages cut the faults 512-fold.
constexpr std::size_t largeBlock = std::size_t(32) << 20;
constexpr std::size_t largePage = std::size_t(2) << 20;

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
    const std::size_t rounded = (bytes + largePage - 1) / largePage * largePage;
    void* block = std::aligned_alloc(largePage, rounded);
    if (!block)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    // Only advice: where large pages are off the block simply stays in small ones.
    madvise(block, rounded, MADV_HUGEPAGE);
#endif
    return block;
}

void freeLargePixelBlock(void* block) noexcept
{
    std::free(block);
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
