/*
 * Shows a frameless chooser with one option button per entry of Targets, the first one selected,
 * plus Ok and cancel buttons, and leaves the answer in gExportChoice. The option buttons are found
 * again by the object name ZeltXPOptionButton_<index>, so the name given when they are built and
 * the one option() looks for must stay the same. Form_Load clears gExportChoice before the dialog
 * is used. Ok sets it to the selected target's choice word and cancel clears it, each handler
 * running inside runReported under the form's owner.
 */
#include "export/frmSplashExport.h"

#include "core/AppGlobals.h"
#include "core/Diagnostics.h"
#include "core/FormRunner.h"
#include "core/basGeneral.h"
#include "lists/controls/Twips.h"
#include "lists/controls/ZeltXPButton.h"
#include "lists/controls/ZeltXPForm.h"
#include "lists/controls/ZeltXPOptionButton.h"
#include "shell/AppPictures.h"
#include "shell/DisattivaTabstop.h"

#include <array>

namespace {
constexpr ProcedureOwner frmSplashExportOwner{"frmSplashExport", ReportWording::Form};
const FormRegistration registration("frmSplashExport", [] { return std::make_unique<frmSplashExport>(); });

struct Target {
    const char* caption;
    const char* choice;
};
// The order is the option index: Targets[i].caption labels option i, and Targets[i].choice is what
// Ok writes for it.
constexpr std::array<Target, 5> Targets = {{
    {"Esporta in Excel", "excel"},
    {"Copia negli appunti", "appunti"},
    {"Esporta come CSV", "filecsv"},
    {"Esporta come HTML", "filehtm"},
    {"Esporta come XML", "filexml"},
}};
}  // namespace

frmSplashExport::frmSplashExport(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint)
{
    setWindowTitle(QStringLiteral("Esportazione dati"));
    setWindowIcon(AppPictures::appIcon());
    setFixedSize(twipsSize(4200, 3900));

    auto* title = new ZeltXPForm(this);
    title->setObjectName(QStringLiteral("ZeltXPForm1"));
    title->setCaption(QStringLiteral("Esportazione dati"));
    title->setMinButton(false);
    title->setMaxButton(false);
    // Spans the whole width, which setFixedSize has already set above.
    title->setGeometry(0, 0, width(), title->height());

    for (size_t i = 0; i < Targets.size(); ++i) {
        auto* option = new ZeltXPOptionButton(this);
        option->setObjectName(QStringLiteral("ZeltXPOptionButton_%1").arg(i));
        option->setCaption(QString::fromUtf8(Targets[i].caption));
        // Options stand 420 apart from 720 down: the fifth (i = 4) starts at 2400 and ends at
        // 2760, above the buttons at 3000.
        option->setGeometry(twipsRect(360, 720 + int(i) * 420, 3500, 360));
        option->setValue(i == 0);
    }
    auto* ok = new ZeltXPButton(this);
    ok->setObjectName(QStringLiteral("cmdOk"));
    ok->setCaption(QStringLiteral("Ok"));
    ok->setGeometry(twipsRect(360, 3000, 1600, 495));
    ok->setDefault(true);
    connect(ok, &ZeltXPButton::clicked, this, &frmSplashExport::cmdOk_Click);
    auto* cancel = new ZeltXPButton(this);
    cancel->setObjectName(QStringLiteral("cmdAnnulla"));
    cancel->setCaption(QStringLiteral("Annulla"));
    cancel->setGeometry(twipsRect(2240, 3000, 1600, 495));
    connect(cancel, &ZeltXPButton::clicked, this, &frmSplashExport::cmdAnnulla_Click);
    // Runs last, so that DisattivaTabstop is given every child widget built above.
    Form_Load();
}

ZeltXPOptionButton* frmSplashExport::option(int index) const
{
    return findChild<ZeltXPOptionButton*>(QStringLiteral("ZeltXPOptionButton_%1").arg(index));
}

void frmSplashExport::Form_Load()
{
    runReported(frmSplashExportOwner, "Form_Load", [this] {
        DisattivaTabstop(findChildren<QWidget*>());
        gExportChoice.clear();
        CenterForm(this);
    });
}

void frmSplashExport::cmdOk_Click()
{
    runReported(frmSplashExportOwner, "cmdOk_Click", [this] {
        gExportChoice.clear();
        // If more than one option reports Value, the last one wins; if none does, gExportChoice
        // stays empty, as on cancel.
        for (size_t i = 0; i < Targets.size(); ++i)
            if (option(int(i))->Value())
                gExportChoice = QString::fromLatin1(Targets[i].choice);
        accept();
    });
}

void frmSplashExport::cmdAnnulla_Click()
{
    runReported(frmSplashExportOwner, "cmdAnnulla_Click", [this] {
        gExportChoice.clear();
        reject();
    });
}
