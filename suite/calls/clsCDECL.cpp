/*
 * Loads a shared library with dlopen, looks up a named symbol with dlsym and calls it through
 * libffi, with each argument passed as a 64-bit integer. CallFunc keeps the last library handle
 * and function address while their names repeat, and otherwise calls loadLibrary and then
 * resolveFunction. callCommon reuses its prepared call interface while the argument count and
 * return type repeat, then narrows the raw result to the requested type. Failures throw ZeltError
 * through raise.
 */
#include "calls/clsCDECL.h"

#include <zeltwerk2010/ZeltError.h>

#include <QFile>

#include <array>
#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <ffi.h>

namespace {

void raise(qint32 number, const char* member, const char* description)
{
    throw ZeltError(number, QStringLiteral("cCallFunc2.") + QLatin1String(member),
                    QString::fromLatin1(description));
}

// Maps a ReturnTypes value to the libffi type the call is prepared with. Any other number gives
// nullptr, which callCommon reports as an unknown return type.
ffi_type* ffiReturnType(int returnType)
{
    switch (returnType) {
    case clsCDECL::retByte: return &ffi_type_uint8;
    case clsCDECL::retInteger: return &ffi_type_sint16;
    case clsCDECL::retLong: return &ffi_type_sint32;
    case clsCDECL::retCurrency: return &ffi_type_sint64;
    case clsCDECL::retSingle: return &ffi_type_float;
    case clsCDECL::retDouble: return &ffi_type_double;
    case clsCDECL::retNone: return &ffi_type_void;
    default: return nullptr;
    }
}

// Every argument travels as one pointer-sized integer; unsigned values and
// raw pointers keep their bits.
qint64 toArgument(const QVariant& value)
{
    // Example: a ULongLong 0xFFFFFFFFFFFFFFFF arrives as -1, the same 64 bits, and a void* is
    // passed as its address value.
    switch (value.metaType().id()) {
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        return static_cast<qint64>(value.toULongLong());
    case QMetaType::VoidStar:
        return static_cast<qint64>(reinterpret_cast<quintptr>(value.value<void*>()));
    default:
        return value.toLongLong();
    }
}

} // namespace

// The prepared call description, kept while the argument count and return type repeat.
struct clsCDECL::CallInterface {
    ffi_cif cif{};
    // The cif refers to this array rather than copying it, so the array must live as long as the
    // cif.
    std::array<ffi_type*, MaxParams> argTypes{};
    int argCount = -1;
    int returnType = -1;
};

void clsCDECL::LibraryCloser::operator()(void* handle) const
{
    dlclose(handle);
}

clsCDECL::clsCDECL() : m_interface(std::make_unique<CallInterface>()) {}

clsCDECL::~clsCDECL() = default;

QVariant clsCDECL::CallFunc(const QString& strDLL, int ReturnType, const QString& strFunction,
                            const QVariantList& ParamLongs)
{
    // Library names compare without regard to case. Loading a new library clears m_function, so
    // the check below then resolves the function again.
    if (!m_library || strDLL.compare(m_libraryName, Qt::CaseInsensitive) != 0)
        loadLibrary(strDLL);
    if (!m_function || strFunction != m_functionName)
        resolveFunction(strFunction);
    // Checked only after the library and function are cached, so those stay loaded even when this
    // call is refused.
    if (ParamLongs.size() > MaxParams)
        raise(errTooManyParams, "CallFunc", "Too many parameters");
    return callCommon(ReturnType, ParamLongs);
}

void clsCDECL::loadLibrary(const QString& strDLL)
{
    void* handle = dlopen(QFile::encodeName(strDLL).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        raise(errDllFailedLoad, "CallFunc", "DLL failed load");
    ++m_libraryLoads;
    // The new handle first, then the old one goes: reloading the same file only moves a count.
    m_library.reset(handle);
    m_libraryName = strDLL;
    m_function = nullptr;
    m_functionName.clear();
}

void clsCDECL::resolveFunction(const QString& strFunction)
{
    // Cleared first, so a failed lookup leaves no stale function for the next CallFunc to reuse.
    m_function = nullptr;
    m_functionName.clear();
    // Shared objects here export by name only: an ordinal ("#n") finds nothing.
    void* address = strFunction.startsWith(QLatin1Char('#'))
                        ? nullptr
                        : dlsym(m_library.get(), strFunction.toUtf8().constData());
    if (!address)
        raise(errFunctionNotFound, "CallFunc", "Function not found");
    ++m_functionResolves;
    m_function = address;
    m_functionName = strFunction;
}

QVariant clsCDECL::callCommon(int ReturnType, const QVariantList& params)
{
    ffi_type* returnType = ffiReturnType(ReturnType);
    if (!returnType)
        raise(errUnknownReturnType, "CallCommon", "Unknown return type");

    const int argCount = static_cast<int>(params.size());
    CallInterface& call = *m_interface;
    // Every argument type is sint64, so only the count and the return type decide whether the
    // prepared cif still fits.
    if (call.argCount != argCount || call.returnType != ReturnType) {
        call.argTypes.fill(&ffi_type_sint64);
        // Marked invalid before preparing: if ffi_prep_cif fails, the next call prepares again
        // instead of trusting a half-filled cif.
        call.argCount = -1;
        if (ffi_prep_cif(&call.cif, FFI_DEFAULT_ABI, static_cast<unsigned>(argCount), returnType,
                         call.argTypes.data()) != FFI_OK)
            raise(errUnknownReturnType, "CallCommon", "Unknown return type");
        call.argCount = argCount;
        call.returnType = ReturnType;
    }

    std::array<qint64, MaxParams> values{};
    std::array<void*, MaxParams> argPointers{};
    for (int i = 0; i < argCount; ++i) {
        values[i] = toArgument(params[i]);
        argPointers[i] = &values[i];
    }

    // libffi widens small integer results to a full register.
    union {
        ffi_arg integer;
        qint64 wide;
        float single;
        double real;
    } result{};
    errno = 0;
    ffi_call(&call.cif, FFI_FN(m_function), &result, argPointers.data());
    m_lastError = errno;

    // The cast picks the requested width out of the widened register: retByte keeps the low 8 bits
    // and retInteger the low 16.
    switch (ReturnType) {
    case retByte: return QVariant::fromValue(static_cast<quint8>(result.integer));
    case retInteger: return QVariant::fromValue(static_cast<qint16>(result.integer));
    case retLong: return QVariant::fromValue(static_cast<qint32>(result.integer));
    case retCurrency: return QVariant::fromValue(result.wide);
    case retSingle: return QVariant::fromValue(result.single);
    case retDouble: return QVariant::fromValue(result.real);
    default: return {};
    }
}
