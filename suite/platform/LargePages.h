#pragma once

#include <cstddef>

namespace zw {

// Asks the kernel to back the whole 2 MB blocks inside [data, data + bytes)
// with large pages when they are first touched. A picture-sized buffer then
// costs a few page faults instead of one per 4 KB, which dominates the time
// of filling freshly allocated memory. Call it before writing the buffer;
// without large-page support it does nothing.
void adviseLargePages(void* data, size_t bytes);

} // namespace zw
