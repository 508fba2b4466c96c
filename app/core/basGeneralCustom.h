#pragma once
// Settings, existence tests and the start-up upgrades of the database.
#include <QString>
#include <QStringList>

#include <optional>

QString getSetting(const QString& key);
bool esisteRecord(const QString& table, const QString& column, const QString& value, const QString& kind,
                  const QString& excludedColumn = QString(), const QString& excludedValue = QString());
bool esisteRecordSQL(const QString& countQuery);
// The same tests, empty when the test could not run (and was reported): a
// guard that cannot run must not let its action through.
std::optional<bool> recordExists(const QString& table, const QString& column, const QString& value, const QString& kind);
std::optional<bool> recordExistsSQL(const QString& countQuery);
void AggiornaDatabase();
// True when the open database lacks a table that the upgrade list creates:
// it must be brought up to date before anything reads it.
bool databaseLacksUpgradeTables();
void AggiornaReportistica();
bool isSpecialFunction(const QString& code);

QString reportScriptPath();  // "nuovireport.sql" next to the program
// The only tables the report script may change.
QStringList reportScriptTables();
