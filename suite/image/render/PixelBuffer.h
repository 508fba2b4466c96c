#pragma once

#include <QtGlobal>

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

// Blocks for large working buffers, the last one freed kept for reuse; see PixelBuffer.cpp.
void* allocateLargePixelBlock(std::size_t bytes);
void freeLargePixelBlock(void* block, std::size_t bytes) noexcept;
bool isLargePixelBlock(std::size_t bytes);

// Bytes of a working buffer: they start unset (the pipeline writes every byte
// it hands on, or asks for zeros), and large blocks come from allocateLargePixelBlock.
template <typename T>
struct PixelAllocator {
    using value_type = T;
    PixelAllocator() = default;
    template <typename U>
    PixelAllocator(const PixelAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t n)
    {
        const std::size_t bytes = n * sizeof(T);
        return static_cast<T*>(isLargePixelBlock(bytes) ? allocateLargePixelBlock(bytes) : ::operator new(bytes));
    }
    void deallocate(T* p, std::size_t n) noexcept
    {
        if (isLargePixelBlock(n * sizeof(T)))
            freeLargePixelBlock(p, n * sizeof(T));
        else
            ::operator delete(p);
    }
    template <typename U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    friend bool operator==(const PixelAllocator&, const PixelAllocator&) { return true; }
};

using PixelBytes = std::vector<uchar, PixelAllocator<uchar>>;

// A working buffer in the image object's layout: 32-bit premultiplied
// B, G, R, A, rows bottom-up, stride width * 4, sized exactly to its picture.
struct PixelBuffer {
    int width = 0;
    int height = 0;
    PixelBytes bytes;

    // Zero-filled; false (and left empty) when the size is not positive or too large.
    bool allocate(int w, int h);
    // The same with the bytes left unset, for a caller that writes every one.
    bool allocateUnfilled(int w, int h);
    uchar* bits() { return bytes.data(); }
    const uchar* bits() const { return bytes.data(); }
    bool empty() const { return bytes.empty(); }
};

// A read-only look at a 32-bit bottom-up picture (an image object or a buffer).
struct PixelView {
    const uchar* bits = nullptr;
    int width = 0;
    int height = 0;

    static PixelView of(const PixelBuffer& buffer) { return {buffer.bits(), buffer.width, buffer.height}; }
    // Pixel (x, y), y counted from the top.
    const uchar* at(int x, int y) const { return bits + (qint64(height - 1 - y) * width + x) * 4; }
    const uchar* memoryRow(int row) const { return bits + qint64(row) * width * 4; }
};

// A rectangle of a picture; y counted from the top.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    static PixelRect whole(const PixelView& view) { return {0, 0, view.width, view.height}; }
    static PixelRect whole(const PixelBuffer& buffer) { return {0, 0, buffer.width, buffer.height}; }
};
