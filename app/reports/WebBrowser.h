#pragma once
// The document object a window prints through: HTML text is written into
// it piece by piece, then its print preview shows the document, from which
// the user prints or saves a PDF.
#include <QString>

class QTextDocument;

class WebBrowser {
public:
    static constexpr int PrintPreviewCommand = 7;

    // "about:blank" starts an empty document; nothing else is reachable.
    void Navigate(const QString& url);
    void Write(const QString& text);
    void Close() { m_closed = true; }
    // Command 7 opens the print preview (modal, through the form runner).
    void ExecWB(int command, int option);

    const QString& documentHtml() const { return m_html; }
    bool isClosed() const { return m_closed; }

    // The document as the preview shows it: read as a browser reads it.
    void layOut(QTextDocument& document) const;

    // The document laid out on A4 pages as the preview prints it; false
    // when the PDF cannot be written.
    bool printToPdf(const QString& path) const;

private:
    QString m_html;
    bool m_closed = false;
};
