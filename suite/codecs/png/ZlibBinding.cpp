/*
 * Finds a zlib shared library at run time and calls its uncompress, compress or compress2, and
 * crc32 functions by name through a clsCDECL call bridge. The static factories probe each
 * candidate library with dlopen and dlsym, then close it again, and keep only the library's name.
 * Every later call passes that name and the function name to CallFunc, with pointers and lengths
 * packed as QVariants. A ZeltError thrown by the bridge becomes a zlib-style stream error code, or
 * an empty crc result.
 */
#include "codecs/png/ZlibBinding.h"

#include "calls/clsCDECL.h"

#include <zeltwerk2010/Environment.h>
#include <zeltwerk2010/ZeltError.h>

#include <dlfcn.h>

#include <climits>

namespace {

constexpr const char* kLibraryNames[] = {"libz.so.1", "libz.so"};
constexpr int kBestCompression = 9;
constexpr int kCallFailed = -2; // zlib's Z_STREAM_ERROR

// Wraps any pointer, const or not, as a void* QVariant argument for the bridge.
QVariant address(const void* p)
{
    return QVariant::fromValue(const_cast<void*>(p));
}

} // namespace

ZlibBinding::ZlibBinding(QString library, bool compress2)
    : m_library(std::move(library)), m_compress2(compress2), m_bridge(std::make_unique<clsCDECL>())
{
}

ZlibBinding::ZlibBinding(ZlibBinding&&) noexcept = default;
ZlibBinding& ZlibBinding::operator=(ZlibBinding&&) noexcept = default;
ZlibBinding::~ZlibBinding() = default;

// The first library of the list that loads and exports the function.
QString ZlibBinding::libraryExporting(const char* function)
{
    // An empty name returned here makes both factories return no binding.
    if (zw::zlibDisabled())
        return {};
    for (const char* name : kLibraryNames) {
        void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            continue;
        // The handle is closed whether or not the symbol exists; only the name is kept and passed
        // to later calls.
        const bool exports = dlsym(handle, function) != nullptr;
        dlclose(handle);
        if (exports)
            return QString::fromLatin1(name);
    }
    return {};
}

std::optional<ZlibBinding> ZlibBinding::forDecoding()
{
    const QString library = libraryExporting("uncompress");
    if (library.isEmpty())
        return std::nullopt;
    return ZlibBinding(library, false);
}

std::optional<ZlibBinding> ZlibBinding::forEncoding()
{
    // compress2 is preferred because it takes the level-9 argument; compress takes no level.
    QString library = libraryExporting("compress2");
    if (!library.isEmpty())
        return ZlibBinding(library, true);
    library = libraryExporting("compress");
    if (library.isEmpty())
        return std::nullopt;
    return ZlibBinding(library, false);
}

int ZlibBinding::uncompress(uchar* dst, size_t& dstLen, const uchar* src, size_t srcLen) const
{
    // zlib reads the output capacity through this pointer and writes back the produced length;
    // dstLen is updated only when the call returns without throwing.
    unsigned long len = dstLen;
    try {
        const int result = m_bridge
                               ->CallFunc(m_library, clsCDECL::retLong, QStringLiteral("uncompress"),
                                          {address(dst), address(&len), address(src), qulonglong(srcLen)})
                               .toInt();
        dstLen = len;
        return result;
    } catch (const ZeltError&) {
        return kCallFailed;
    }
}

int ZlibBinding::compress(uchar* dst, size_t& dstLen, const uchar* src, size_t srcLen) const
{
    unsigned long len = dstLen;
    QVariantList args{address(dst), address(&len), address(src), qulonglong(srcLen)};
    // compress2 takes the compression level as a fifth argument.
    if (m_compress2)
        args << kBestCompression;
    try {
        const int result = m_bridge
                               ->CallFunc(m_library, clsCDECL::retLong,
                                          m_compress2 ? QStringLiteral("compress2") : QStringLiteral("compress"), args)
                               .toInt();
        dstLen = len;
        return result;
    } catch (const ZeltError&) {
        return kCallFailed;
    }
}

std::optional<quint32> ZlibBinding::crc32(const uchar* data, size_t length, quint32 crc) const
{
    try {
        do {
            // zlib's crc32 takes an unsigned int length, so longer buffers are fed in parts of at
            // most UINT_MAX bytes, each continuing from the previous crc. For example, 5 GiB runs
            // as two parts of 4294967295 and 1073741825 bytes. A zero length still makes one call.
            const size_t part = length > UINT_MAX ? UINT_MAX : length;
            crc = quint32(m_bridge
                              ->CallFunc(m_library, clsCDECL::retLong, QStringLiteral("crc32"),
                                         {qulonglong(crc), address(data), qulonglong(part)})
                              .toInt());
            data += part;
            length -= part;
        } while (length > 0);
        return crc;
    } catch (const ZeltError&) {
        return std::nullopt;
    }
}
