// Runs the program as it starts for a user, presses the main window's
// accounts and movements buttons in turn (opening the first movement in its
// editor), then opens the report chooser and runs the month report for
// March 2024 (its question is Qt's input box), then opens the import window
// on the bank statement "estratto.csv" of the program folder, and saves a
// picture of each window as the X server shows it. Arguments: the program
// folder (with its database) and the folder for the pictures.
#include "core/ProgramDirectory.h"
#include "import/frmImportaEstratto.h"
#include "lists/controls/ZeltXPComboBox.h"
#include "lists/controls/ZeltXPListBox.h"
#include "lists/frmEditPagamenti.h"
#include "lists/frmGeneralGrid.h"
#include "reports/frmSplashReports.h"
#include "shell/QtTranslations.h"
#include "shell/VantreloApp.h"
#include "shell/frmMain.h"

#include <QApplication>
#include <QDir>
#include <QInputDialog>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <functional>

namespace {
QWidget* visibleWindow(const QString& name)
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if ((window->objectName() == name || QLatin1String(window->metaObject()->className()) == name) && window->isVisible() && window->windowOpacity() >= 1.0)
            return window;
    return nullptr;
}

void savePicture(QWidget* window, const QString& file)
{
    const QRect frame = window->frameGeometry();
    const QPixmap picture = window->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    std::printf("%s: %s\n", qPrintable(file), picture.save(file) ? "saved" : "NOT saved");
}
}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QtTranslations qtTexts;
    if (argc != 3) {
        std::fprintf(stderr, "usage: vantrelo_screenshots PROGRAM_FOLDER PICTURE_FOLDER\n");
        return 2;
    }
    setProgramDirectory(QString::fromLocal8Bit(argv[1]));
    const QDir pictures(QString::fromLocal8Bit(argv[2]));
    QApplication::setQuitOnLastWindowClosed(false);
    VantreloApp vantrelo;

    // Each step waits until its window is on screen and settled, then acts.
    struct Step {
        const char* window;
        std::function<void(QWidget*)> act;
    };
    const std::vector<Step> steps = {
        {"frmMain", [](QWidget* w) { QTimer::singleShot(0, w, [w] { static_cast<frmMain*>(w)->cmdAnagrafica_Click(); }); }},
        {"frmGeneralGrid", [&](QWidget* w) { savePicture(w, pictures.filePath("accounts-list.png")); w->close(); }},
        {"frmMain", [](QWidget* w) { QTimer::singleShot(0, w, [w] { static_cast<frmMain*>(w)->cmdContiCorrenti_Click(); }); }},
        {"frmGeneralGrid", [&](QWidget* w) {
             savePicture(w, pictures.filePath("movements-list.png"));
             QTimer::singleShot(0, w, [w] {
                 auto* list = static_cast<frmGeneralGrid*>(w);
                 list->grid()->selectRow(0);
                 list->grid_DblClick();
             });
         }},
        {"frmEditPagamenti", [&](QWidget* w) {
             savePicture(w, pictures.filePath("movement-editor.png"));
             static_cast<frmEditPagamenti*>(w)->cmdCancel_Click();
         }},
        {"frmGeneralGrid", [](QWidget* w) { w->close(); }},
        {"frmMain", [](QWidget* w) { QTimer::singleShot(0, w, [w] { static_cast<frmMain*>(w)->cmdReportistica_Click(); }); }},
        {"frmSplashReports", [&](QWidget* w) {
             savePicture(w, pictures.filePath("reports-chooser.png"));
             QTimer::singleShot(0, w, [w] { static_cast<frmSplashReports*>(w)->cmdShowReport_Click(1); });
         }},
        {"QInputDialog", [&](QWidget* w) {
             auto* question = static_cast<QInputDialog*>(w);
             question->setTextValue(QStringLiteral("03/2024"));
             // The picture once the X server shows the typed answer.
             QTimer::singleShot(500, question, [&pictures, question] {
                 savePicture(question, pictures.filePath("report-question.png"));
                 question->accept();
             });
         }},
        {"frmGeneralGrid", [&](QWidget* w) { savePicture(w, pictures.filePath("report-result.png")); w->close(); }},
        {"frmSplashReports", [](QWidget* w) { w->close(); }},
        {"frmMain", [](QWidget* w) { QTimer::singleShot(0, w, [w] { static_cast<frmMain*>(w)->cmdImportaEstratto_Click(); }); }},
        {"frmImportaEstratto", [&](QWidget* w) {
             auto* window = static_cast<frmImportaEstratto*>(w);
             window->loadFile(programDirectory() + QStringLiteral("estratto.csv"));
             window->findChild<ZeltXPComboBox*>(QStringLiteral("cboConto"))->setListIndex(0);
             window->cboConto_Click();
             QTimer::singleShot(500, window, [&pictures, window] {
                 savePicture(window, pictures.filePath("import-preview.png"));
                 window->cmdChiudi_Click();
             });
         }},
        {"frmMain", [&](QWidget*) { app.quit(); }},
    };
    size_t next = 0;
    int settled = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (next >= steps.size())
            return;
        QWidget* window = visibleWindow(QString::fromLatin1(steps[next].window));
        const bool onTop = window && (QApplication::activeModalWidget() == nullptr || QApplication::activeModalWidget() == window);
        settled = onTop ? settled + 1 : 0;
        if (settled < 4)
            return;
        settled = 0;
        steps[next++].act(window);
    });
    poll.start(250);
    QTimer::singleShot(120000, &app, [] { std::fprintf(stderr, "timed out\n"); QCoreApplication::exit(1); });
    vantrelo.start();
    return app.exec();
}
