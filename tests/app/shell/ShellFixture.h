/*
 * Before each test, runs the schema and report scripts from the source tree against the fixture's
 * database. Setup fails with the script's name when one cannot be opened.
 */
#pragma once
#include "../../support/AppFixture.h"

#include <QFile>

// A program folder holding the database as delivered.
class ShellFixture : public AppFixture {
protected:
    void SetUp() override
    {
        for (const char* name : {"/app/data/schema.sql", "/app/data/reports.sql"}) {
            QFile file(QStringLiteral(ZW_SOURCE_DIR) + QLatin1String(name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
            sql(file.readAll().constData());
        }
    }
};
