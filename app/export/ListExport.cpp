/*
 * Runs the list-export dialog and sends the grid to the chosen form. frmSplashExport leaves its
 * choice in gExportChoice, and an empty choice ends the export. Choices starting with "file" ask
 * for a file name, add the extension and confirm overwriting before the grid writes.
 */
#include "export/ListExport.h"

#include "core/AppGlobals.h"
#include "core/Diagnostics.h"
#include "core/FormRunner.h"
#include "core/PromptService.h"
#include "core/basGeneral.h"
#include "lists/controls/ZeltXPListBox.h"
#include "export/ExportZeltGridToCSV.h"

namespace {
const QString Title = QStringLiteral("Vantrelo");
}

QString exportFileName(const QString& typed, const QString& ext)
{
    QString name = typed.trimmed();
    const QString suffix = QLatin1Char('.') + ext.toLower();
    // The last four characters are compared, so this assumes a three-letter extension. "  conti "
    // becomes "conti.csv", while "conti.CSV" stays as typed.
    if (name.right(4).toUpper() != suffix.toUpper())
        name += suffix;
    return name;
}

void exportList(ZeltXPListBox& grid)
{
    ShowForm(QStringLiteral("frmSplashExport"));
    const QString choice = gExportChoice;
    if (choice.isEmpty())
        return;
    QString name;
    if (choice.startsWith(QLatin1String("file"))) {
        // "filecsv" gives "CSV", which builds the filter "File CSV|*.csv".
        const QString ext = choice.right(3).toUpper();
        const QString typed = promptService().saveFileName(QStringLiteral("Esporta dati"),
                                                           QStringLiteral("File ") + ext + QStringLiteral("|*.") + ext.toLower(),
                                                           QString());
        if (typed.isEmpty())
            return;
        name = exportFileName(typed, ext);
        // An existing file is overwritten only after a Yes; No ends the export.
        if (esisteFile(name)
            && MyMsgBox(QStringLiteral("Il file ") + name + QStringLiteral(" già esiste. Sei sicuro di volerlo sovrascrivere?"),
                        MsgBoxStyle::YesNo, Title) == MsgBoxResult::No)
            return;
    }
    // Only the CSV export reports failure through a return value; the success message is skipped
    // only when that returns false.
    bool exported = true;
    if (choice == QLatin1String("filexml"))
        grid.ExportToXml(name);
    else if (choice == QLatin1String("filecsv"))
        exported = ExportZeltGridToCSV(grid, name);
    else if (choice == QLatin1String("filehtm"))
        grid.ExportToHtml(name);
    else if (choice == QLatin1String("excel"))
        grid.ExportToExcel();
    else if (choice == QLatin1String("appunti"))
        grid.ExportToClipboard();
    if (exported)
        MyMsgBox(QStringLiteral("I dati sono stati esportati con successo."), MsgBoxStyle::Exclamation, Title);
}
