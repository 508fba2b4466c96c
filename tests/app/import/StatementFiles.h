#pragma once
// Statement files written into a temporary folder and read back through the
// one entry point, as the import does.
#include "import/StatementReader.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

class StatementFiles : public testing::Test {
protected:
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    ReadResult read(const QByteArray& bytes, const QString& name = QStringLiteral("estratto.csv"),
                    std::optional<TabularMapping> mapping = std::nullopt)
    {
        return readStatementFile({write(name, bytes), std::move(mapping), {}});
    }

    // The one statement of a result that must have been read.
    static const Statement& only(const ReadResult& result)
    {
        EXPECT_FALSE(result.error) << result.error->message.toStdString();
        EXPECT_EQ(result.file.statements.size(), 1u);
        static const Statement none;
        return result.file.statements.empty() ? none : result.file.statements.front();
    }

    QTemporaryDir dir;
};
