// Feeds arbitrary bytes to the CSV reader: detection of encoding, separator,
// header, date and number forms, then the rows.
#include "StatementFuzzing.h"

#include "import/TabularReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    fuzzReader("statement.csv", size, [&](ReadContext& context) {
        ReadResult result;
        readDelimitedText(bytes, std::nullopt, context, result);
        if (!result.mapping || result.preview.firstRows.size() > 50)
            std::abort();
        return result.file;
    });
    return 0;
}
