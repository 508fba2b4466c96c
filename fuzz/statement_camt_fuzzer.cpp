// Feeds arbitrary bytes to the camt statement reader.
#include "StatementFuzzing.h"

#include "import/CamtReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    fuzzReader("statement.xml", size, [&](ReadContext& context) { return readCamt(bytes, context); });
    return 0;
}
