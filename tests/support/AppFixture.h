#pragma once
// Common ground for the application's tests: a program directory of its
// own, a fresh connection, the windows' shared values at their start,
// scripted prompts and windows, the Italian locale,
// error reports switched on and the log off.
#include "core/AppGlobals.h"
#include "core/Diagnostics.h"
#include "core/FormRunner.h"
#include "core/ProgramDirectory.h"
#include "core/PromptService.h"
#include "core/basAggiornamentiDatabase.h"
#include "core/basGeneral.h"
#include "lists/controls/ZeltHelper.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <sqlite3.h>

class AppFixture : public ::testing::Test {
protected:
    AppFixture()
    {
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
        setProgramDirectory(m_dir.path());
        ReleaseDbConnection();
        gErrorTrapping = true;
        gLogStatus.clear();
        gNumAggiornamenti = 0;
        resetProcessValues();
        ZeltHelper::setInstantEffects(true);
    }
    ~AppFixture() override
    {
        ReleaseDbConnection();
        setProgramDirectory(QString());
        gLogStatus.clear();
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString dbPath() const { return path(QStringLiteral("vantrelo.db3")); }

    // Runs SQL on the program's database through a connection of its own.
    void sql(const char* statements) const
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(dbPath()).constData(), &db), SQLITE_OK);
        char* error = nullptr;
        const int rc = sqlite3_exec(db, statements, nullptr, nullptr, &error);
        const std::string message = error ? error : "";
        sqlite3_free(error);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK) << message;
    }

    // The first column of the first row of a query, as text; "<none>" without a row.
    static QString scalar(const QString& file, const char* query)
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* statement = nullptr;
        QString value = QStringLiteral("<error>");
        if (sqlite3_prepare_v2(db, query, -1, &statement, nullptr) == SQLITE_OK)
            value = sqlite3_step(statement) == SQLITE_ROW
                        ? QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)))
                        : QStringLiteral("<none>");
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return value;
    }
    QString scalar(const char* query) const { return scalar(dbPath(), query); }

    QByteArray logBytes() const
    {
        QFile log(path(QStringLiteral("socievo20.log")));
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    }
    bool logExists() const { return QFile::exists(path(QStringLiteral("socievo20.log"))); }

    QTemporaryDir m_dir;
    ScopedScriptedPrompts prompts;
    ScopedScriptedForms forms;
};
