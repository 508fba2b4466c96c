// Feeds arbitrary bytes to the ofx statement reader.
#include "StatementFuzzing.h"

#include "import/OfxReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    fuzzReader("statement.ofx", size, [&](ReadContext& context) { return readOfx(bytes, context); });
    return 0;
}
