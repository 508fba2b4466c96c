#pragma once

#include <zeltwerk2010/Export.h>

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>

// Calls a C function exported by a library loaded at run time by name.
// Arguments are pointer-sized integers (an address fits in one). The last
// library and function are kept, so repeated calls cost only the call.
// Failures are raised as ZeltError with the source "cCallFunc2.<member>".
class ZW_EXPORT clsCDECL {
public:
    enum ReturnTypes {
        retByte = 0,
        retInteger = 1,
        retLong = 2,
        retCurrency = 3,
        retSingle = 4,
        retDouble = 5,
        retNone = 6,
    };

    static constexpr int MaxParams = 16;

    enum Errors : qint32 {
        errDllFailedLoad = -2147221504,
        errFunctionNotFound = -2147221503,
        errTooManyParams = -2147221502,
        errUnknownReturnType = -2147221500,
    };

    clsCDECL();
    ~clsCDECL();
    clsCDECL(const clsCDECL&) = delete;
    clsCDECL& operator=(const clsCDECL&) = delete;

    // ReturnType: see ReturnTypes. retLong gives the low 32 bits as qint32;
    // retCurrency the whole 64-bit result as qint64; retNone an invalid QVariant.
    QVariant CallFunc(const QString& strDLL, int ReturnType, const QString& strFunction,
                      const QVariantList& ParamLongs);

    // errno as read right after the last call (cleared before it).
    qint32 LastError() const { return m_lastError; }

    // How often a library was loaded and a function resolved: the cache at work.
    int LibraryLoadCount() const { return m_libraryLoads; }
    int FunctionResolveCount() const { return m_functionResolves; }

private:
    struct LibraryCloser {
        void operator()(void* handle) const;
    };
    using LibraryHandle = std::unique_ptr<void, LibraryCloser>;
    struct CallInterface;

    void loadLibrary(const QString& strDLL);
    void resolveFunction(const QString& strFunction);
    QVariant callCommon(int ReturnType, const QVariantList& params);

    LibraryHandle m_library;
    QString m_libraryName;
    void* m_function = nullptr;
    QString m_functionName;
    std::unique_ptr<CallInterface> m_interface;
    qint32 m_lastError = 0;
    int m_libraryLoads = 0;
    int m_functionResolves = 0;
};
