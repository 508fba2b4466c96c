/*
 * Maps the application's error numbers to their Italian standard texts. AppError's constructors
 * and AppError::about use these texts as the description. It is a single switch with no state.
 */
#include "core/AppError.h"

QString errorDescription(int number)
{
    switch (number) {
    case ErrorNumber::InvalidProcedureCall: return QStringLiteral("Chiamata di routine o argomento non validi");
    case ErrorNumber::OutOfMemory: return QStringLiteral("Memoria esaurita");
    case ErrorNumber::SubscriptOutOfRange: return QStringLiteral("Indice non compreso nell'intervallo");
    case ErrorNumber::DivisionByZero: return QStringLiteral("Divisione per zero");
    case ErrorNumber::TypeMismatch: return QStringLiteral("Tipo non corrispondente");
    case ErrorNumber::FileNotFound: return QStringLiteral("File non trovato");
    case ErrorNumber::PathFileAccess: return QStringLiteral("Errore di accesso al percorso/file");
    case ErrorNumber::ObjectNotSet: return QStringLiteral("Variabile oggetto o variabile del blocco With non impostata");
    case ErrorNumber::InvalidUseOfNull: return QStringLiteral("Uso non valido di Null");
    case ErrorNumber::CannotCreateObject: return QStringLiteral("Impossibile creare l'oggetto");
    case ErrorNumber::NoCurrentRecord: return QStringLiteral("Nessun record corrente.");
    case ErrorNumber::OperationNotAllowed: return QStringLiteral("Operazione non consentita in questo contesto");
    case ErrorNumber::ItemNotFound: return QStringLiteral("Elemento non trovato nell'insieme");
    case ErrorNumber::ObjectClosed: return QStringLiteral("Operazione non consentita se l'oggetto è chiuso.");
    // Any other number gives an empty text, so AppError(n) for such a number carries an empty
    // description, and AppError::about gives only ": detail".
    default: return QString();
    }
}
