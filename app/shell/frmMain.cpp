/*
 * Builds the main window in code: a frameless, fixed-size window with a title bar, a banner and
 * eight picture buttons. The buttons come from one table, and each is wired to its click method.
 * Every click method runs under runReported with Arming::Always. The list and import buttons clear
 * the shared process values and filters before opening a window by name through ShowForm. The
 * heading and backup buttons ask for text, act on the database and report the outcome in a message
 * box, and closing the window emits closed, which VantreloApp turns into finished.
 */
#include "shell/frmMain.h"

#include "core/AppGlobals.h"
#include "core/Diagnostics.h"
#include "core/FormRunner.h"
#include "core/PromptService.h"
#include "core/basGeneral.h"
#include "core/basGeneralCustom.h"
#include "lists/controls/Twips.h"
#include "lists/controls/ZeltHelper.h"
#include "lists/controls/ZeltXPButton.h"
#include "lists/controls/ZeltXPForm.h"
#include "lists/controls/ZeltXPPicture.h"
#include "shell/AppPictures.h"
#include "shell/DisattivaTabstop.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QPainter>

namespace {
constexpr ProcedureOwner frmMainOwner{"frmMain", ReportWording::MainForm};
const QString Title = QStringLiteral("Vantrelo");

// Each table row holds a member-function pointer, so the loop can connect each button to its
// handler directly.
struct ButtonDesign {
    const char* name;
    const char* caption;
    QRect geometry;
    QPixmap (*picture)();
    void (frmMain::*command)();
};
}  // namespace

frmMain::frmMain(QWidget* parent) : QWidget(parent, Qt::FramelessWindowHint), m_title(new ZeltXPForm(this))
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Vantrelo 1.0"));
    setWindowIcon(AppPictures::appIcon());
    // The fixed size comes first because the title, banner and button geometry below are worked
    // out from width().
    setFixedSize(twipsSize(7890, 5325));

    m_title->setObjectName(QStringLiteral("ZeltXPForm1"));
    m_title->setCaption(QStringLiteral("Vantrelo 1.0"));
    m_title->setMinButton(true);
    m_title->setMaxButton(false);
    m_title->setFadeIn(true);
    m_title->setFadeOut(true);
    m_title->setGeometry(0, 0, width(), m_title->height());

    auto* banner = new ZeltXPPicture(this);
    banner->setObjectName(QStringLiteral("picBanner"));
    // The banner sits 240 twips in from each side and fills the band between the title bar and the
    // first button row at 1560 twips, with 8 pixels clear above and below.
    banner->setGeometry(twips(240), m_title->height() + 8, width() - 2 * twips(240), twips(1560) - m_title->height() - 16);
    banner->setPicture(AppPictures::banner(banner->size(), QStringLiteral("Vantrelo 1.0")));

    // The buttons form three rows, at 1560, 2760 and 3960 twips. The import button reuses the
    // movements picture.
    const ButtonDesign designs[] = {
        {"cmdAnagrafica", "Anagrafica conti correnti", twipsRect(240, 1560, 2415, 1095), &AppPictures::accounts, &frmMain::cmdAnagrafica_Click},
        {"cmdContiCorrenti", "&Movimenti", twipsRect(2760, 1560, 2415, 1095), &AppPictures::movements, &frmMain::cmdContiCorrenti_Click},
        {"cmdReportistica", "Rep&orts", twipsRect(5280, 1560, 2415, 1095), &AppPictures::reports, &frmMain::cmdReportistica_Click},
        {"cmdCambiaIntestazione", "&Modifica intestazione", twipsRect(240, 2760, 2415, 1095), &AppPictures::heading, &frmMain::cmdCambiaIntestazione_Click},
        {"cmdBackup", "Database &Backup", twipsRect(2760, 2760, 2415, 1095), &AppPictures::backup, &frmMain::cmdBackup_Click},
        {"cmdInfo", "&Informazioni", twipsRect(5280, 2760, 2415, 1095), &AppPictures::info, &frmMain::cmdInfo_Click},
        {"cmdImportaEstratto", "Importa &estratto conto", twipsRect(240, 3960, 3735, 1095), &AppPictures::movements, &frmMain::cmdImportaEstratto_Click},
        {"cmdEsci", "Es&ci", twipsRect(4080, 3960, 3615, 1095), &AppPictures::exit, &frmMain::cmdEsci_Click},
    };
    for (const ButtonDesign& design : designs) {
        auto* button = new ZeltXPButton(this);
        button->setObjectName(QString::fromLatin1(design.name));
        button->setCaption(QString::fromUtf8(design.caption));
        button->setGeometry(design.geometry);
        button->setPicture(design.picture());
        connect(button, &ZeltXPButton::clicked, this, design.command);
    }
    // Form_Load runs after all buttons exist, so DisattivaTabstop can add their accelerators.
    Form_Load();
}

// Returns null when no child has that object name.
ZeltXPButton* frmMain::button(const char* name) const { return findChild<ZeltXPButton*>(QString::fromLatin1(name)); }

void frmMain::Form_Load()
{
    runReported(frmMainOwner, "Form_Load", [this] {
        CenterForm(this);
        DisattivaTabstop(findChildren<QWidget*>());
    }, Arming::Always);
}

void frmMain::openList(const QString& mode, const QString& title)
{
    // A list opened from here starts afresh: no account, selection or filter.
    resetProcessValues();
    annullaWhere();
    // gListMode and gListTitle are set before ShowForm, so the list window it opens finds them
    // already filled in.
    gListMode = mode;
    gListTitle = title;
    ShowForm(QStringLiteral("frmGeneralGrid"));
}

void frmMain::cmdAnagrafica_Click()
{
    runReported(frmMainOwner, "cmdAnagrafica_Click",
                [this] { openList(QStringLiteral("Anagrafica"), QStringLiteral("Conti correnti")); }, Arming::Always);
}

void frmMain::cmdContiCorrenti_Click()
{
    runReported(frmMainOwner, "cmdContiCorrenti_Click",
                [this] { openList(QStringLiteral("Pagamenti"), QStringLiteral("Pagamenti")); }, Arming::Always);
}

void frmMain::cmdReportistica_Click()
{
    runReported(frmMainOwner, "cmdReportistica_Click", [] { ShowForm(QStringLiteral("frmSplashReports")); }, Arming::Always);
}

void frmMain::cmdCambiaIntestazione_Click()
{
    runReported(frmMainOwner, "cmdCambiaIntestazione_Click", [] {
        const QString current = getSetting(QStringLiteral("INTESTAZ"));
        // The current heading is offered as the default answer.
        const QString answer = ZeltHelper::InputText(QStringLiteral("Inserire l'intestazione"), Title, current);
        // An empty or all-blank answer leaves the stored heading as it was.
        if (answer.trimmed().isEmpty()) {
            MyMsgBox(QStringLiteral("Intestazione non modificata"), MsgBoxStyle::Exclamation, Title);
            return;
        }
        // Success is shown only for a heading that was really stored.
        qint64 rows = 0;
        // The answer goes through Pad before it is spliced into the SQL text. A failed statement
        // and one that touched no row, as when there is no INTESTAZ row, both count as not
        // changed.
        if (!gDbExecute(QStringLiteral("update settings set value='") + Pad(answer) + QStringLiteral("' where mnemocode='INTESTAZ'"), &rows)
            || rows == 0) {
            MyMsgBox(QStringLiteral("Intestazione non modificata"), MsgBoxStyle::Exclamation, Title);
            return;
        }
        MyMsgBox(QStringLiteral("Intestazione aggiornata con successo"), MsgBoxStyle::Information, Title);
    }, Arming::Always);
}

void frmMain::cmdBackup_Click()
{
    runReported(frmMainOwner, "cmdBackup_Click", [] {
        // Surrounding blanks are trimmed, and an empty answer ends the command without a message.
        QString folder = ZeltHelper::InputText(QStringLiteral("Inserire il percorso dove copiare il database"), Title).trimmed();
        if (folder.isEmpty())
            return;
        // A slash is added when it is missing, so /home/u/copie becomes /home/u/copie/ and the
        // folder always ends with one.
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        OpenDb();
        // An earlier backup in the folder stays; this one gets a dated name.
        if (BackupDatabase(backupFilePath(folder, QDateTime::currentDateTime())))
            MyMsgBox(QStringLiteral("Copia del database avvenuta con successo"), MsgBoxStyle::Information, Title);
        else
            MyMsgBox(QStringLiteral("Errore durante la copia del database"), MsgBoxStyle::Exclamation, Title);
    }, Arming::Always);
}

void frmMain::cmdInfo_Click()
{
    runReported(frmMainOwner, "cmdInfo_Click", [] { ShowForm(QStringLiteral("frmAbout")); }, Arming::Always);
}

void frmMain::cmdImportaEstratto_Click()
{
    runReported(frmMainOwner, "cmdImportaEstratto_Click", [this] {
        resetProcessValues();  // no account chosen beforehand
        annullaWhere();
        ShowForm(QStringLiteral("frmImportaEstratto"));
    }, Arming::Always);
}

void frmMain::cmdEsci_Click()
{
    // close() goes through closeEvent, which emits closed.
    runReported(frmMainOwner, "cmdEsci_Click", [this] { close(); }, Arming::Always);
}

void frmMain::annullaWhere()
{
    // Both stored filters are cleared together, whichever list is about to open.
    runReported(frmMainOwner, "annullaWhere", [] {
        gWhereAnagrafica.clear();
        gWherePagamenti.clear();
    }, Arming::Always);
}

void frmMain::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The window is frameless, so it paints its own background and a one-pixel border. The
    // rectangle is shrunk by one so the right and bottom edges of the outline fall inside the
    // window.
    painter.fillRect(rect(), QColor(236, 242, 251));
    painter.setPen(QColor(28, 58, 128));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void frmMain::closeEvent(QCloseEvent* event)
{
    // The close is always accepted, and closed is emitted after the event is accepted.
    event->accept();
    emit closed();
}
