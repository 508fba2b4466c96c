/*
 * Shows a frameless start-up window with a picture and a progress bar, and drives the start-up
 * sequence. On the first show, Form_Load runs at once and reads the settings, upgrading the
 * database first when needed. Form_Activate is queued to run afterwards: it fades the window in,
 * runs AprieAggiornaDb while the bar animates, holds for 2.5 seconds, fades out, closes the window
 * and emits startupFinished. Errors in that sequence and in dragging go through runReported under
 * this form's owner.
 */
#include "shell/frmSplash.h"

#include "core/AppGlobals.h"
#include "core/Diagnostics.h"
#include "core/LocaleConversions.h"
#include "core/basGeneral.h"
#include "core/basGeneralCustom.h"
#include "lists/controls/Twips.h"
#include "lists/controls/ZeltHelper.h"
#include "lists/controls/ZeltXPPicture.h"
#include "lists/controls/ZeltXPProgressBar.h"
#include "shell/AppPictures.h"

#include <QMouseEvent>
#include <QTimer>

namespace {
constexpr ProcedureOwner frmSplashOwner{"frmSplash", ReportWording::Form};
constexpr int DefaultPrintCharSize = 7;
}  // namespace

frmSplash::frmSplash(QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint), m_picture(new ZeltXPPicture(this)), m_progress(new ZeltXPProgressBar(this))
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QStringLiteral("Socievo"));
    setWindowIcon(AppPictures::appIcon());
    setFixedSize(twipsSize(5460, 4260));
    m_picture->setObjectName(QStringLiteral("picSplash"));
    m_picture->setGeometry(rect());
    m_picture->setPicture(AppPictures::splash(size()));
    // Presses pass through the picture to the form, whose mousePressEvent drags the frameless
    // window.
    m_picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_progress->setObjectName(QStringLiteral("pbStartup"));
    m_progress->setGeometry(twipsRect(3600, 3840, 1695, 195));
    m_progress->setBarColor(QColor(40, 210, 43));
    m_progress->setMaximum(50);
}

void frmSplash::showEvent(QShowEvent*)
{
    // Qt sends a show event each time the window appears, so the flag limits the load and the
    // sequence to the first one.
    if (m_loaded)
        return;
    m_loaded = true;
    Form_Load();
    // A zero-delay timer lets the show finish first, so the fade-in starts on a window that is
    // already on screen.
    QTimer::singleShot(0, this, &frmSplash::Form_Activate);
}

void frmSplash::Form_Load()
{
    gErrorTrapping = true;
    // A database without the tables the upgrade list creates (settings
    // among them) is brought up to date before its settings are read.
    if (databaseLacksUpgradeTables())
        AggiornaDatabase();
    gLogStatus = getSetting(QStringLiteral("LOGSTATUS"));
    // An empty or non-numeric size would stop the start; the default stands in.
    const auto size = parseLocaleNumber(getSetting(QStringLiteral("PRTCSIZE")));
    // A value halfway between two integers goes to the even one: 7.5 gives 8 and 6.5 gives 6.
    gPrintCharSize = size ? int(roundHalfEven(*size)) : DefaultPrintCharSize;
}

void frmSplash::Form_Activate()
{
    runReported(frmSplashOwner, "Form_Activate", [this] {
        CenterForm(this);
        ZeltHelper::FadeWindowIn(this, 10);
        m_progress->StartAnimation();
        AprieAggiornaDb();
        ZeltHelper::WaitMilliseconds(2500);
        m_progress->StopAnimation();
        ZeltHelper::FadeWindowOut(this, 15);
        close();
        emit startupFinished();
    });
}

void frmSplash::mousePressEvent(QMouseEvent* event)
{
    runReported(frmSplashOwner, "Form_MouseDown", [&] {
        ZeltHelper::DragWindow(this, event->button(), event->globalPosition().toPoint());
    });
}
