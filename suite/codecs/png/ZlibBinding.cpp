#include "codecs/png/ZlibBinding.h"

#include <zeltwerk2010/Environment.h>

#include <dlfcn.h>

#include <climits>

namespace {

constexpr const char* kLibraryNames[] = {"libz.so.1", "libz.so"};
constexpr int kBestCompression = 9;

} // namespace

void ZlibBinding::LibraryCloser::operator()(void* handle) const
{
    dlclose(handle);
}

ZlibBinding::LibraryHandle ZlibBinding::openExporting(const char* function)
{
    if (zw::zlibDisabled())
        return {};
    for (const char* name : kLibraryNames) {
        LibraryHandle library(dlopen(name, RTLD_NOW | RTLD_LOCAL));
        if (library && dlsym(library.get(), function))
            return library;
    }
    return {};
}

void* ZlibBinding::resolve(const char* function) const
{
    return dlsym(m_library.get(), function);
}

std::optional<ZlibBinding> ZlibBinding::forDecoding()
{
    ZlibBinding binding;
    binding.m_library = openExporting("uncompress");
    if (!binding.m_library)
        return std::nullopt;
    binding.m_uncompress = reinterpret_cast<UncompressFn>(binding.resolve("uncompress"));
    binding.m_crc32 = reinterpret_cast<Crc32Fn>(binding.resolve("crc32"));
    if (!binding.m_crc32)
        return std::nullopt;
    return binding;
}

std::optional<ZlibBinding> ZlibBinding::forEncoding()
{
    ZlibBinding binding;
    binding.m_library = openExporting("compress2");
    if (binding.m_library) {
        binding.m_compress2 = reinterpret_cast<Compress2Fn>(binding.resolve("compress2"));
    } else {
        binding.m_library = openExporting("compress");
        if (!binding.m_library)
            return std::nullopt;
        binding.m_compress = reinterpret_cast<CompressFn>(binding.resolve("compress"));
    }
    binding.m_crc32 = reinterpret_cast<Crc32Fn>(binding.resolve("crc32"));
    if (!binding.m_crc32)
        return std::nullopt;
    return binding;
}

int ZlibBinding::uncompress(uchar* dst, size_t& dstLen, const uchar* src, size_t srcLen) const
{
    if (!m_uncompress)
        return -2;
    unsigned long len = dstLen;
    const int result = m_uncompress(dst, &len, src, srcLen);
    dstLen = len;
    return result;
}

int ZlibBinding::compress(uchar* dst, size_t& dstLen, const uchar* src, size_t srcLen) const
{
    unsigned long len = dstLen;
    int result = -2;
    if (m_compress2)
        result = m_compress2(dst, &len, src, srcLen, kBestCompression);
    else if (m_compress)
        result = m_compress(dst, &len, src, srcLen);
    dstLen = len;
    return result;
}

quint32 ZlibBinding::crc32(const uchar* data, size_t length, quint32 crc) const
{
    unsigned long value = crc;
    while (length > 0) {
        const unsigned int part = length > UINT_MAX ? UINT_MAX : unsigned(length);
        value = m_crc32(value, data, part);
        data += part;
        length -= part;
    }
    return quint32(value);
}
