#pragma once
// Settings, existence tests and the start-up upgrades of the database.
#include <QString>

QString getSetting(const QString& key);
bool esisteRecord(const QString& table, const QString& column, const QString& value, const QString& kind,
                  const QString& excludedColumn = QString(), const QString& excludedValue = QString());
bool esisteRecordSQL(const QString& countQuery);
void AggiornaDatabase();
void AggiornaReportistica();
bool isSpecialFunction(const QString& code);

QString reportScriptPath();  // "nuovireport.sql" next to the program
