#include "import/CommandLineImport.h"
#include "shell/QtTranslations.h"
#include "shell/VantreloApp.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstdlib>

int main(int argc, char** argv)
{
    // An import from the command line runs without windows, so it needs no
    // display: over ssh or from a scheduled job.
    if (isCommandLineImport(argc, argv)) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("vantrelo"));
        return runCommandLineImport(QCoreApplication::arguments());
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vantrelo"));
    const QtTranslations qtTexts;
    // The splash window closes before the main window opens; the program
    // ends when the main window closes, not when the splash does.
    QApplication::setQuitOnLastWindowClosed(false);
    VantreloApp vantrelo;
    QObject::connect(&vantrelo, &VantreloApp::finished, &app, &QApplication::quit);
    if (!vantrelo.start())
        return EXIT_FAILURE;
    return app.exec();
}
