/*
 * Shows a modal progress dialog for long work that runs on the interface thread and lets the user
 * stop it. The constructor starts both timers; each call to report is throttled, and at most once
 * every 50 ms it shows the window (once half a second has passed since construction), moves the
 * bar and lets Qt handle pending events. Clicks on Annulla or Escape are handled only during that
 * event pass, and they set the flag that report returns to the caller.
 */
#include "import/ImportProgressWindow.h"

#include "lists/WindowParts.h"
#include "lists/controls/ZeltXPButton.h"
#include "lists/controls/ZeltXPLabel.h"

#include <QApplication>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Event passes are this far apart at least, so a caller that reports on every row pays almost
// nothing for it.
constexpr int EventsEveryMilliseconds = 50;
// The bar counts in thousandths, so it moves smoothly however large the totals are.
constexpr int BarSteps = 1000;
}  // namespace

ImportProgressWindow::ImportProgressWindow(const QString& caption, QWidget* owner) : QDialog(owner), m_bar(new QProgressBar(this))
{
    setObjectName(QStringLiteral("frmProgressoImportazione"));
    setWindowTitle(QStringLiteral("Vantrelo"));
    setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(this);
    auto* label = new ZeltXPLabel(this);
    label->setObjectName(QStringLiteral("lblOperazione"));
    label->setCaption(caption);
    layout->addWidget(label);
    m_bar->setObjectName(QStringLiteral("pbProgresso"));
    m_bar->setRange(0, BarSteps);
    layout->addWidget(m_bar);
    ZeltXPButton* cancel = makeButton(*this, "cmdAnnulla", QStringLiteral("Annulla"));
    layout->addWidget(cancel, 0, Qt::AlignRight);
    connect(cancel, &ZeltXPButton::clicked, this, &ImportProgressWindow::cmdAnnulla_Click);
    m_started.start();
    m_sinceEvents.start();
}

bool ImportProgressWindow::report(qint64 done, qint64 total)
{
    if (m_sinceEvents.elapsed() >= EventsEveryMilliseconds) {
        if (!isVisible() && m_started.elapsed() >= DelayMilliseconds)
            show();
        // For example, done 3 of total 7 gives 3000 / 7 = 428. A zero total shows an empty bar,
        // and the clamp holds a done beyond total at the full bar.
        m_bar->setValue(total > 0 ? int(std::clamp<qint64>(done * BarSteps / total, 0, BarSteps)) : 0);
        // This is the only point where the cancel button and Escape reach the window while the
        // work runs.
        QApplication::processEvents();
        m_sinceEvents.restart();
    }
    return !m_cancelled;
}

void ImportProgressWindow::cmdAnnulla_Click() { m_cancelled = true; }

// Escape only sets the flag instead of closing the dialog, so the window stays up until the work
// sees the flag and stops.
void ImportProgressWindow::reject() { cmdAnnulla_Click(); }
