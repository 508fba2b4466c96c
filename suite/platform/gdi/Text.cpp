#include "platform/gdi/GdiObjects.h"

namespace zw::gdi {

FontObject fontFromLog(const LOGFONTW& log)
{
    FontObject font{log, QFont()};
    return font;
}

} // namespace zw::gdi
