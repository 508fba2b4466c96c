#include "reports/WebBrowser.h"

#include "core/AppError.h"
#include "core/FormRunner.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextDocument>

#include <memory>

namespace {
void printHtml(const QString& html, QPrinter* printer)
{
    QTextDocument document;
    document.setHtml(html);
    document.print(printer);
}
}  // namespace

void WebBrowser::Navigate(const QString& url)
{
    if (url.compare(QLatin1String("about:blank"), Qt::CaseInsensitive) != 0)
        throw AppError(ErrorNumber::InvalidProcedureCall, QStringLiteral("Indirizzo non raggiungibile: %1").arg(url));
    m_html.clear();
    m_closed = false;
}

void WebBrowser::Write(const QString& text) { m_html += text; }

void WebBrowser::ExecWB(int command, int)
{
    if (command != PrintPreviewCommand)
        throw AppError(ErrorNumber::InvalidProcedureCall, QStringLiteral("Comando non supportato: %1").arg(command));
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QPrintPreviewDialog preview(&printer);
    preview.setObjectName(QStringLiteral("PrintPreview"));
    preview.setWindowTitle(QStringLiteral("Anteprima di stampa"));
    preview.resize(900, 700);
    const QString html = m_html;
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [html](QPrinter* target) { printHtml(html, target); });
    formRunner().run(preview);
}

bool WebBrowser::printToPdf(const QString& path) const
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printHtml(m_html, &printer);
    return QFile::exists(path) && QFile(path).size() > 0;
}
