/*
 * Shows a frameless window with one button per row of the reportistica table, in ordine order, and
 * runs the report chosen. The constructor lays everything out in twips. Form_Load then fills
 * gReports through PopolaArrayReport, puts each slot's title on its button and hides buttons whose
 * slot has no SQL. A click asks the report's parameters, writes the filled SQL into the slot, sets
 * gReportIndex, gListMode and gListTitle, and shows frmGeneralGrid. Afterwards the slots are
 * reloaded from the table.
 */
#include "reports/frmSplashReports.h"

#include "core/AppError.h"
#include "core/AppGlobals.h"
#include "core/Diagnostics.h"
#include "core/FormRunner.h"
#include "core/basGeneral.h"
#include "lists/controls/Twips.h"
#include "lists/controls/ZeltXPButton.h"
#include "lists/controls/ZeltXPForm.h"
#include "lists/controls/ZeltXPLabel.h"
#include "lists/controls/ZeltXPPicture.h"
#include "reports/ReportParameters.h"
#include "shell/AppPictures.h"
#include "shell/DisattivaTabstop.h"

namespace {
constexpr ProcedureOwner frmSplashReportsOwner{"frmSplashReports", ReportWording::Form};
// Pairs the window's name with a factory that makes a new frmSplashReports.
const FormRegistration registration("frmSplashReports", [] { return std::make_unique<frmSplashReports>(); });

// Three rows of six cells; the last cell holds the close button.
constexpr int Columns = 6;
constexpr int Rows = 3;
constexpr int Margin = 240;  // twips
constexpr int CellWidth = 2400;
constexpr int CellHeight = 960;
constexpr int Gap = 120;
constexpr int TitleBarHeight = 420;
constexpr int HeaderHeight = 960;
constexpr int PictureSpace = Margin + 720;  // the header's texts start right of its picture
constexpr int ButtonsTop = TitleBarHeight + HeaderHeight + Margin;
// Six cells across plus both margins, less the gap after the last cell: 2*240 + 6*2400 - 120 =
// 14760 twips. The height works out the same way: 1620 + 3*960 - 120 + 240 = 4620.
constexpr int FormWidth = 2 * Margin + Columns * CellWidth - Gap;
constexpr int FormHeight = ButtonsTop + Rows * CellHeight - Gap + Margin;

QRect cellRect(int cell)
{
    // Cells fill row by row. Cell 7 is column 1 of row 1, at x 240+2400 = 2640 and y 1620+960 =
    // 2580 twips, and measures 2280 by 840 twips.
    return twipsRect(Margin + (cell % Columns) * CellWidth, ButtonsTop + (cell / Columns) * CellHeight, CellWidth - Gap,
                     CellHeight - Gap);
}

// A null field becomes an empty string. A report with a null sqlreport therefore counts as empty,
// and its button is hidden.
QString text(const QVariant& value) { return value.isNull() ? QString() : value.toString(); }

ReportSlot slotFromCurrentRow()
{
    const Fields fields = gRs.Fields();
    ReportSlot slot;
    slot.ordine = fields[QStringLiteral("ordine")].Value().toInt();
    slot.titolo = text(fields[QStringLiteral("titolo")].Value());
    slot.sqlreport = text(fields[QStringLiteral("sqlreport")].Value());
    slot.numparametri = fields[QStringLiteral("numparametri")].Value().toInt();
    slot.tipopar1 = text(fields[QStringLiteral("tipopar1")].Value());
    slot.tipopar2 = text(fields[QStringLiteral("tipopar2")].Value());
    slot.promptpar1 = text(fields[QStringLiteral("promptpar1")].Value());
    slot.promptpar2 = text(fields[QStringLiteral("promptpar2")].Value());
    return slot;
}
}  // namespace

frmSplashReports::frmSplashReports(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint)
{
    setWindowTitle(QStringLiteral("Scegli Report"));
    setWindowIcon(AppPictures::appIcon());
    setFixedSize(twipsSize(FormWidth, FormHeight));

    auto* title = new ZeltXPForm(this);
    title->setObjectName(QStringLiteral("ZeltXPForm1"));
    title->setCaption(QStringLiteral("Scegli Report"));
    title->setMinButton(false);
    title->setMaxButton(false);
    // The title bar spans the full width; its height is the control's own.
    title->setGeometry(0, 0, width(), title->height());

    addHeader();
    addButtons();
    Form_Load();
}

void frmSplashReports::addHeader()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("picHeader"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("#picHeader { background: white; border-bottom: 1px solid #81a9e2; }"));
    panel->setGeometry(twipsRect(0, TitleBarHeight, FormWidth, HeaderHeight));

    // The picture of the main window's reports button.
    auto* picture = new ZeltXPPicture(panel);
    picture->setObjectName(QStringLiteral("picReports"));
    // Centres the picture vertically within the header, in pixels.
    const int pictureTop = (twips(HeaderHeight) - AppPictures::IconSize) / 2;
    picture->setGeometry(twips(Margin), pictureTop, AppPictures::IconSize, AppPictures::IconSize);
    picture->setPicture(AppPictures::reports());

    auto* heading = new ZeltXPLabel(panel);
    heading->setObjectName(QStringLiteral("lblHeaderTitle"));
    heading->setCaption(QStringLiteral("Reports"));
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 3);
    heading->setFont(bold);
    heading->setGeometry(twipsRect(PictureSpace, 90, FormWidth - Margin - PictureSpace, 420));

    auto* description = new ZeltXPLabel(panel);
    description->setObjectName(QStringLiteral("lblHeaderDescription"));
    description->setCaption(QStringLiteral("Clicca sul report che vuoi visualizzare"));
    description->setGeometry(twipsRect(PictureSpace + 240, 510, FormWidth - Margin - PictureSpace - 240, 330));
}

void frmSplashReports::addButtons()
{
    // Each button captures its slot number, so a click runs the gReports entry with the same
    // index.
    for (int slot = 0; slot < ButtonCount; ++slot) {
        auto* button = new ZeltXPButton(this);
        button->setObjectName(QStringLiteral("cmdShowReport_%1").arg(slot));
        button->setGeometry(cellRect(slot));
        connect(button, &ZeltXPButton::clicked, this, [this, slot] { cmdShowReport_Click(slot); });
    }
    auto* close = new ZeltXPButton(this);
    close->setObjectName(QStringLiteral("cmdClose"));
    close->setCaption(QStringLiteral("Es&ci"));
    // Cell 17, the last of the 18.
    close->setGeometry(cellRect(Columns * Rows - 1));
    connect(close, &ZeltXPButton::clicked, this, &frmSplashReports::cmdClose_Click);
}

ZeltXPButton* frmSplashReports::reportButton(int slot) const
{
    return findChild<ZeltXPButton*>(QStringLiteral("cmdShowReport_%1").arg(slot));
}

void frmSplashReports::Form_Load()
{
    runReported(frmSplashReportsOwner, "Form_Load", [this] {
        CenterForm(this);
        PopolaArrayReport();
        for (int slot = 0; slot < ButtonCount; ++slot) {
            const ReportSlot& report = gReports[size_t(slot)];
            ZeltXPButton* button = reportButton(slot);
            // A button is shown only when its slot has SQL; an empty slot's button stays hidden
            // even though its caption is set.
            button->setVisible(!report.sqlreport.isEmpty());
            button->setCaption(report.titolo);
        }
        DisattivaTabstop(findChildren<QWidget*>());
    });
}

void frmSplashReports::PopolaArrayReport()
{
    runReported(frmSplashReportsOwner, "PopolaArrayReport", [] {
        // Every slot is emptied, so none keeps a report the table no longer has.
        gReports.fill(ReportSlot{});
        OpenDb();  // already open once the program has started; a no-op then
        gRs = Recordset();
        gRsOpen(QStringLiteral("select * from reportistica order by ordine"));
        // Rows are copied in query order into slots from 0. When there are more rows than slots,
        // SubscriptOutOfRange is thrown, and the slots already filled keep their rows.
        for (size_t slot = 0; !gRs.Eof(); ++slot, gRs.MoveNext()) {
            if (slot >= gReports.size())
                throw AppError(ErrorNumber::SubscriptOutOfRange);
            gReports[slot] = slotFromCurrentRow();
        }
    });
}

void frmSplashReports::cmdShowReport_Click(int slot)
{
    runReported(frmSplashReportsOwner, "cmdShowReport_Click", [this, slot] {
        // at() throws when the slot lies outside gReports.
        ReportSlot& report = gReports.at(size_t(slot));
        ReportParameters parameters;
        // An empty or refused answer leaves the slot's SQL as stored and opens nothing.
        if (!parameters.ask(report))
            return;
        // The filled SQL overwrites the stored text in the slot; the reload below brings the
        // stored text back.
        report.sqlreport = parameters.apply(report.sqlreport);
        gReportIndex = slot;
        gListMode = QStringLiteral("Reportistica");
        gListTitle = QStringLiteral("Report") + QStringLiteral(" - ") + report.titolo;
        ShowForm(QStringLiteral("frmGeneralGrid"));
        // The slots hold their stored SQL, placeholders and all, again.
        PopolaArrayReport();
    });
}

void frmSplashReports::cmdClose_Click()
{
    // Closes the window as rejected; it reports no chosen report to its caller.
    runReported(frmSplashReportsOwner, "cmdClose_Click", [this] { done(QDialog::Rejected); });
}
