/*
 * Formats dates as the text the database stores, and opens a web address in the system browser.
 */
#include "core/basRegistering.h"

#include "core/Diagnostics.h"
#include "core/LocaleConversions.h"
#include "core/PromptService.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QUrl>

QString FormattaData(const QVariant& date)
{
    return runReported(basRegistering, "FormattaData", [&] {
        QDateTime moment;
        // A QDate gets midnight, a QDateTime is kept, and any other value is parsed as local date
        // text; what none of these yields raises TypeMismatch.
        if (date.typeId() == QMetaType::QDate)
            moment = QDateTime(date.toDate(), QTime(0, 0));
        else if (date.typeId() == QMetaType::QDateTime)
            moment = date.toDateTime();
        else if (const auto parsed = parseLocaleDate(date.toString()))
            moment = *parsed;
        if (!moment.isValid())
            throw AppError(ErrorNumber::TypeMismatch);
        return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    });
}

void LaunchBrowser(QString& address, QWidget* /*owner*/)
{
    runReported(basRegistering, "LaunchBrowser", [&] {
        // An empty address opens nothing and shows no message.
        if (address.isEmpty())
            return;
        if (!QDesktopServices::openUrl(QUrl::fromUserInput(address)))
            MyMsgBox(QStringLiteral("Unable to open Web Page."), MsgBoxStyle::Exclamation, QStringLiteral("Vantrelo"));
    });
}
