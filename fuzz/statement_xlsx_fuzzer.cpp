// Feeds arbitrary bytes to the xlsx reader as an in-memory zip file.
#include "StatementFuzzing.h"

#include "import/TabularReader.h"
#include "import/XlsxSheet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    fuzzReader("statement.xlsx", size, [&](ReadContext& context) {
        XlsxSheet sheet(bytes, context);
        ReadResult result;
        readSheet(sheet, std::nullopt, context, result);
        return result.file;
    });
    return 0;
}
