#pragma once

#include <QtGlobal>

#include <cstddef>
#include <memory>
#include <optional>

// zlib located at run time ("libz.so.1", then "libz.so"). The functions are
// resolved once per binding and then called directly, so a codec pays the
// library lookup once per load or save, not once per call.
class ZlibBinding {
public:
    // A library exporting "uncompress" and "crc32"; none when zlib is absent or disabled.
    static std::optional<ZlibBinding> forDecoding();
    // A library exporting "compress2" (level 9) or else "compress", and "crc32".
    static std::optional<ZlibBinding> forEncoding();

    // zlib result codes: 0 is success.
    int uncompress(uchar* dst, size_t& dstLen, const uchar* src, size_t srcLen) const;
    int compress(uchar* dst, size_t& dstLen, const uchar* src, size_t srcLen) const;
    quint32 crc32(const uchar* data, size_t length, quint32 crc = 0) const;

private:
    using UncompressFn = int (*)(uchar*, unsigned long*, const uchar*, unsigned long);
    using CompressFn = int (*)(uchar*, unsigned long*, const uchar*, unsigned long);
    using Compress2Fn = int (*)(uchar*, unsigned long*, const uchar*, unsigned long, int);
    using Crc32Fn = unsigned long (*)(unsigned long, const uchar*, unsigned int);

    struct LibraryCloser {
        void operator()(void* handle) const;
    };
    using LibraryHandle = std::unique_ptr<void, LibraryCloser>;

    static LibraryHandle openExporting(const char* function);
    void* resolve(const char* function) const;

    LibraryHandle m_library;
    UncompressFn m_uncompress = nullptr;
    CompressFn m_compress = nullptr;
    Compress2Fn m_compress2 = nullptr;
    Crc32Fn m_crc32 = nullptr;
};
