/*
 * Builds the frameless about box in code: a picture background covering the whole window, a title
 * bar, five text lines, a hidden text box holding the web address, and two buttons. Form_Load then
 * centres the box and prepares every child control. The web button reads its address from the
 * hidden text box, so the displayed site line and the text box each hold their own copy of the
 * address.
 */
#include "shell/frmAbout.h"

#include "core/Diagnostics.h"
#include "core/FormRunner.h"
#include "core/basGeneral.h"
#include "core/basRegistering.h"
#include "lists/controls/Twips.h"
#include "lists/controls/ZeltXPButton.h"
#include "lists/controls/ZeltXPForm.h"
#include "lists/controls/ZeltXPLabel.h"
#include "lists/controls/ZeltXPPicture.h"
#include "lists/controls/ZeltXPTextBox.h"
#include "shell/AppPictures.h"
#include "shell/DisattivaTabstop.h"

namespace {
constexpr ProcedureOwner frmAboutOwner{"frmAbout", ReportWording::Form};
const FormRegistration registration("frmAbout", [] { return std::make_unique<frmAbout>(); });

// Each line spans the parent's width minus 24 pixels on each side and is 2*pointSize+6 high. That
// gives 38 pixels for the 16-point product line and 24 for the 9-point lines. The parent must
// already have its final width.
ZeltXPLabel* creditLine(QWidget* parent, const char* name, const QString& text, int top, int pointSize, bool bold)
{
    auto* label = new ZeltXPLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setCaption(text);
    QFont font = label->font();
    font.setPointSize(pointSize);
    font.setBold(bold);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: #1c3a80; background: transparent;"));
    label->setGeometry(24, top, parent->width() - 48, pointSize * 2 + 6);
    return label;
}
}  // namespace

frmAbout::frmAbout(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint), m_webPage(new ZeltXPTextBox(this))
{
    setWindowTitle(QStringLiteral("Informazioni su Vantrelo"));
    setWindowIcon(AppPictures::appIcon());
    // The size is fixed before anything below reads width(), height(), size() or rect().
    setFixedSize(twipsSize(5625, 4860));

    auto* background = new ZeltXPPicture(this);
    background->setObjectName(QStringLiteral("picBackground"));
    background->setGeometry(rect());
    // The background picture is drawn for exactly the window's size, which is why it comes after
    // setFixedSize.
    background->setPicture(AppPictures::aboutBackground(size()));

    auto* title = new ZeltXPForm(this);
    title->setObjectName(QStringLiteral("ZeltXPForm1"));
    title->setCaption(QStringLiteral("Informazioni su Vantrelo"));
    title->setMinButton(false);
    title->setMaxButton(false);
    title->setGeometry(0, 0, width(), title->height());

    creditLine(this, "lblProdotto", QStringLiteral("Vantrelo 1.0"), 48, 16, true);
    creditLine(this, "lblDescrizione", QStringLiteral("Conti correnti e movimenti"), 84, 10, false);
    creditLine(this, "lblAutore", QStringLiteral("Realizzato da Studio Vantrelo"), 130, 9, true);
    creditLine(this, "lblContatti", QStringLiteral("Contatti: info@vantrelo.example.org"), 156, 9, false);
    creditLine(this, "lblSito", QStringLiteral("Sito: https://vantrelo.example.org/"), 180, 9, false);

    m_webPage->setObjectName(QStringLiteral("txtWebPage"));
    m_webPage->setText(QStringLiteral("https://vantrelo.example.org/"));
    m_webPage->setReadOnly(true);
    // The text box stays hidden; it only carries the address that cmdGoToWebPage_Click opens.
    m_webPage->setVisible(false);

    auto* ok = new ZeltXPButton(this);
    ok->setObjectName(QStringLiteral("cmdOk"));
    ok->setCaption(QStringLiteral("Ok"));
    // The OK button is anchored 24 pixels from the right and bottom edges, and the web button
    // mirrors it at the left.
    ok->setGeometry(width() - 24 - 110, height() - 24 - 34, 110, 34);
    connect(ok, &ZeltXPButton::clicked, this, &frmAbout::cmdOk_Click);

    auto* web = new ZeltXPButton(this);
    web->setObjectName(QStringLiteral("cmdGoToWebPage"));
    web->setCaption(QStringLiteral("&Vai al sito web"));
    web->setGeometry(24, height() - 24 - 34, 150, 34);
    connect(web, &ZeltXPButton::clicked, this, &frmAbout::cmdGoToWebPage_Click);

    // Form_Load is called last, so DisattivaTabstop sees every child created above.
    Form_Load();
}

void frmAbout::Form_Load()
{
    runReported(frmAboutOwner, "Form_Load", [this] {
        CenterForm(this);
        DisattivaTabstop(findChildren<QWidget*>());
    });
}

void frmAbout::cmdGoToWebPage_Click()
{
    runReported(frmAboutOwner, "cmdGoToWebPage_Click", [this] {
        QString address = m_webPage->Text();
        LaunchBrowser(address, this);
    });
}

void frmAbout::cmdOk_Click()
{
    runReported(frmAboutOwner, "cmdOk_Click", [this] { accept(); });
}
