#pragma once

#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <memory>
#include <optional>

class clsCDECL;

// zlib located at run time ("libz.so.1", then "libz.so") and called through
// the C-convention call bridge, which keeps the library loaded and the last
// function resolved for the life of one load or save.
class ZlibBinding {
public:
    // A library exporting "uncompress"; none when zlib is absent or disabled.
    static std::optional<ZlibBinding> forDecoding();
    // A library exporting "compress2" (used at level 9) or else "compress".
    static std::optional<ZlibBinding> forEncoding();

    ZlibBinding(ZlibBinding&&) noexcept;
    ZlibBinding& operator=(ZlibBinding&&) noexcept;
    ~ZlibBinding();

    // zlib result codes, 0 for success; a failed bridge call counts as an error.
    int uncompress(uchar* dst, size_t& dstLen, const uchar* src, size_t srcLen) const;
    int compress(uchar* dst, size_t& dstLen, const uchar* src, size_t srcLen) const;
    // CRC-32 continuing from crc; none when the bridge cannot call "crc32".
    std::optional<quint32> crc32(const uchar* data, size_t length, quint32 crc = 0) const;

private:
    ZlibBinding(QString library, bool compress2);
    static QString libraryExporting(const char* function);

    QString m_library;
    bool m_compress2 = false;
    std::unique_ptr<clsCDECL> m_bridge;
};
