#include "import/StatementReader.h"

#include <QFileInfo>

ReadResult readStatementFile(const ReadRequest& request)
{
    ReadResult result;
    result.error = StatementReadError{QStringLiteral("Il file %1 non si può ancora leggere.").arg(QFileInfo(request.path).fileName()), 0};
    return result;
}

std::optional<StatementFormat> detectStatementFormat(const QByteArray&)
{
    return std::nullopt;
}
