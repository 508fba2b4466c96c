// Feeds arbitrary bytes to the cbi statement reader.
#include "StatementFuzzing.h"

#include "import/CbiReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    fuzzReader("statement.cbi", size, [&](ReadContext& context) { return readCbi(bytes, context); });
    return 0;
}
