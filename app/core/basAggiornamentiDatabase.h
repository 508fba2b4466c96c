#pragma once
// The list of schema and settings statements run at every start.
#include <QString>
#include <QStringList>

#include <array>

constexpr int MaxAggiornamenti = 30;
extern std::array<QString, MaxAggiornamenti + 1> gAggiornamenti;  // slots 1 to 30; slot 0 unused
extern int gNumAggiornamenti;

void inizializzaAggiornamentiDatabase();
void aggiungiAggiornamentoDatabase(const QString& statement);

// The tables the statements of the list create, read from the list itself;
// leaves the list as unbuilt as it found it, so that AggiornaDatabase still
// runs it.
QStringList tablesCreatedByUpgradeList();
