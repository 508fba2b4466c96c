// Feeds arbitrary text to the utility class's readers of outside text:
// hexadecimal, numbers for words, dates, times and masks. Raised errors are
// the methods' documented answers; a hexadecimal round trip must hold.
#include <zeltwerk2010/IXP.h>
#include <zeltwerk2010/ZeltError.h>

#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

template <class Action>
void allowRaised(Action action)
{
    try {
        action();
    } catch (const ZeltError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    IXP ixp;
    const QByteArray bytes = ixp.mHexToByteArray(text);
    if (ixp.mHexToByteArray(ixp.mByteArrayToHex(bytes)) != bytes)
        std::abort();
    allowRaised([&] { ixp.NumToWordX(text); });
    allowRaised([&] { ixp.xTerbilang(text); });
    ixp.GetDateLong(text, qint32(size % 4));
    ixp.GetTimeLong(text, qint32(size % 2));
    ixp.SetAccessKey(text);
    ixp.IsAngkaX(text);
    ixp.DateSys(text);
    qint32 key = size > 0 ? data[0] : 0;
    ixp.Valid_Mask_Edit(key, qint32(size % 8), text);
    ixp.GetNewPos(text, qint32(size % 8));
    return 0;
}
