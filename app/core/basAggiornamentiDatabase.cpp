#include "core/basAggiornamentiDatabase.h"

#include "core/Diagnostics.h"
#include "core/LocaleConversions.h"

#include <QDate>

std::array<QString, MaxAggiornamenti + 1> gAggiornamenti;
int gNumAggiornamenti = 0;

void inizializzaAggiornamentiDatabase()
{
    runReported(basAggiornamentiDatabase, "inizializzaAggiornamentiDatabase", [] {
        gNumAggiornamenti = 0;
        gAggiornamenti[0].clear();
        const QString today = shortDateText(QDate::currentDate());
        aggiungiAggiornamentoDatabase(QStringLiteral("create table settings (mnemocode text primary key, value text)"));
        aggiungiAggiornamentoDatabase(QStringLiteral("insert into settings (mnemocode,value) values ('PRIMOLAN','") + today + QStringLiteral("')"));
        aggiungiAggiornamentoDatabase(QStringLiteral("insert into settings (mnemocode,value) values ('INTESTAZ','Vantrelo')"));
        aggiungiAggiornamentoDatabase(QStringLiteral("insert into settings (mnemocode,value) values ('PRTCSIZE','7')"));
        aggiungiAggiornamentoDatabase(QStringLiteral("insert into settings (mnemocode,value) values ('ULTIMLAN','") + today + QStringLiteral("')"));
        aggiungiAggiornamentoDatabase(QStringLiteral("insert into settings (mnemocode,value) values ('NUMERLAN','1')"));
        aggiungiAggiornamentoDatabase(QStringLiteral("update settings set  value ='") + today + QStringLiteral("' where mnemocode='ULTIMLAN'"));
        aggiungiAggiornamentoDatabase(QStringLiteral("update settings set  value = cast((cast(value as integer)+1) as text) where mnemocode='NUMERLAN'"));
        aggiungiAggiornamentoDatabase(QStringLiteral("insert into settings (mnemocode,value) values ('LOGSTATUS','OFF')"));
        aggiungiAggiornamentoDatabase(QStringLiteral("insert into settings (mnemocode,value) values ('SPECIALFUNCTIONS','OFF')"));
        aggiungiAggiornamentoDatabase(QStringLiteral("ALTER TABLE Anagrafica ADD COLUMN Documento text"));
        aggiungiAggiornamentoDatabase(QStringLiteral("ALTER TABLE Anagrafica ADD COLUMN LuogoNascita text"));
        aggiungiAggiornamentoDatabase(QStringLiteral("ALTER TABLE Anagrafica ADD COLUMN ProvinciaNascita text"));
    });
}

void aggiungiAggiornamentoDatabase(const QString& statement)
{
    runReported(basAggiornamentiDatabase, "aggiungiAggiornamentoDatabase", [&] {
        if (gNumAggiornamenti >= MaxAggiornamenti)
            throw AppError(ErrorNumber::SubscriptOutOfRange);
        gAggiornamenti[size_t(++gNumAggiornamenti)] = statement;
    });
}
