#pragma once

#include <zeltwerk2010/Export.h>

#include <stdint.h>

class QObject;

// Result codes of the server entry points.
enum : int32_t {
    ZW_S_OK = 0,
    ZW_S_FALSE = 1,
    ZW_SELFREG_E_CLASS = -2147220991, // 0x80040201: the classes could not be recorded
};

// The library as an in-process server: its creatable classes are made by
// name, so a client that loads it at run time needs only these entry points.
extern "C" {

// A new object of the creatable class `className` ("clsImageMMX", or its
// program id "zeltwerk2010.clsImageMMX"; case does not matter), or null when
// there is no such class. The caller owns the object.
ZW_EXPORT QObject* DllGetClassObject(const char* className);

// ZW_S_OK when no object made by DllGetClassObject is alive, else ZW_S_FALSE.
ZW_EXPORT int32_t DllCanUnloadNow(void);

// Record or remove the creatable classes in the class registry
// (HKEY_CLASSES_ROOT of the library's registry files).
ZW_EXPORT int32_t DllRegisterServer(void);
ZW_EXPORT int32_t DllUnregisterServer(void);

} // extern "C"
