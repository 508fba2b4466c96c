/*
 * Holds an HTML document as text: Navigate empties it and Write appends to it. The print preview
 * and the PDF export both lay that text out through layOut into a QTextDocument on A4 pages. Only
 * "about:blank" and command 7 are accepted; anything else throws InvalidProcedureCall.
 */
#include "reports/WebBrowser.h"

#include "core/AppError.h"
#include "core/FormRunner.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextDocument>

#include <memory>

namespace {
// A "</p>" with no paragraph open ends the line in a browser (it stands for
// an empty paragraph); Qt's reader drops it and runs the texts together.
QString withBrowserParagraphs(const QString& html)
{
    // Matches both <p ...> and </p>. Capture 1 holds the slash, so a closing tag has a non-empty
    // capture. A p must be followed by '>' or white space, which keeps tags such as <pre> out.
    static const QRegularExpression paragraphTag(QStringLiteral("<(/?)p(?:\\s[^>]*)?>"),
                                                 QRegularExpression::CaseInsensitiveOption);
    QString result;
    qsizetype copied = 0;
    bool open = false;
    for (auto tags = paragraphTag.globalMatch(html); tags.hasNext();) {
        const QRegularExpressionMatch tag = tags.next();
        const bool closing = !tag.captured(1).isEmpty();
        // A close with no paragraph open is replaced by an empty paragraph. Every other tag, and
        // the text between tags, is copied later in one piece. For example, "a</p>b" becomes
        // "a<p></p>b".
        if (closing && !open) {
            result += QStringView(html).mid(copied, tag.capturedStart() - copied);
            result += QStringLiteral("<p></p>");
            copied = tag.capturedEnd();
        }
        open = !closing;
    }
    result += QStringView(html).mid(copied);
    return result;
}

void printHtml(const WebBrowser& web, QPrinter* printer)
{
    QTextDocument document;
    web.layOut(document);
    document.print(printer);
}
}  // namespace

void WebBrowser::layOut(QTextDocument& document) const { document.setHtml(withBrowserParagraphs(m_html)); }

void WebBrowser::Navigate(const QString& url)
{
    // The address is compared without regard to case, so "ABOUT:BLANK" is accepted too.
    if (url.compare(QLatin1String("about:blank"), Qt::CaseInsensitive) != 0)
        throw AppError::about(ErrorNumber::InvalidProcedureCall, url);
    m_html.clear();
    m_closed = false;
}

void WebBrowser::Write(const QString& text) { m_html += text; }

void WebBrowser::ExecWB(int command, int)
{
    if (command != PrintPreviewCommand)
        throw AppError::about(ErrorNumber::InvalidProcedureCall, QString::number(command));
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QPrintPreviewDialog preview(&printer);
    preview.setObjectName(QStringLiteral("PrintPreview"));
    preview.setWindowTitle(QStringLiteral("Anteprima di stampa"));
    preview.resize(900, 700);
    // The preview requests pages each time it draws or prints, and each request lays the document
    // out again from the current text.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [this](QPrinter* target) { printHtml(*this, target); });
    formRunner().run(preview);
}

bool WebBrowser::printToPdf(const QString& path) const
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printHtml(*this, &printer);
    // Success is judged from the file itself: after printing it must exist and be non-empty.
    return QFile::exists(path) && QFile(path).size() > 0;
}
