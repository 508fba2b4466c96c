/* A library for the self-registration tests: registering takes a while,
   unregistering reports a failure. */
#include <stdint.h>
#include <time.h>

#define REGISTRATION_MILLISECONDS 300
#define E_FAIL_CODE ((int32_t)0x80004005u)

int32_t DllRegisterServer(void)
{
    const struct timespec pause = {0, REGISTRATION_MILLISECONDS * 1000000L};
    nanosleep(&pause, 0);
    return 0;
}

int32_t DllUnregisterServer(void)
{
    return E_FAIL_CODE;
}
