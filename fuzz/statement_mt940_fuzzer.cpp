// Feeds arbitrary bytes to the mt940 statement reader.
#include "StatementFuzzing.h"

#include "import/Mt940Reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    fuzzReader("statement.sta", size, [&](ReadContext& context) { return readMt940(bytes, context); });
    return 0;
}
