#pragma once
// Shared by the statement reader fuzz targets: whatever a reader accepts
// must hold together, and whatever it refuses must say so in one message.
#include "import/AmountText.h"
#include "import/ReadContext.h"
#include "import/StatementReader.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

inline QByteArray fuzzBytes(const uint8_t* data, size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
}

inline void checkStatementFile(const StatementFile& file)
{
    for (const Statement& statement : file.statements)
        for (const StatementEntry& entry : statement.entries)
            if (!entry.bookingDate.isValid() || entry.amount > LargestAmountCents || entry.amount < -LargestAmountCents
                || entry.sourceLine <= 0)
                std::abort();
}

// Runs one reader; a refusal must carry its message.
template <typename Read>
void fuzzReader(const char* fileName, size_t size, Read read)
{
    ReadContext context(QString::fromLatin1(fileName), {}, qint64(size));
    try {
        checkStatementFile(read(context));
    } catch (const StatementReadFailure& failure) {
        if (failure.error.message.isEmpty())
            std::abort();
    }
}
