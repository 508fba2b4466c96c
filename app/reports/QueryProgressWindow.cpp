/*
 * Lets a user stop a long query on one connection. The constructor gives the connection a check
 * that calls keepGoing, and the destructor takes it back, so the check never outlives the window.
 * For the first DelayMilliseconds keepGoing only answers true. After that it shows the window and
 * runs pending events at intervals, which is how Annulla or Escape can set m_cancelled.
 */
#include "reports/QueryProgressWindow.h"

#include "core/storage/SqliteConnection.h"
#include "lists/WindowParts.h"
#include "lists/controls/ZeltXPButton.h"
#include "lists/controls/ZeltXPLabel.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {
constexpr int EventIntervalMilliseconds = 30;  // how often the window answers while the query runs
}  // namespace

// A closed connection is treated like a null one: no check is installed, and the destructor has
// nothing to undo.
QueryProgressWindow::QueryProgressWindow(SqliteConnection* connection, QWidget* owner)
    : QDialog(owner), m_connection(connection && connection->isOpen() ? connection : nullptr)
{
    setObjectName(QStringLiteral("frmQueryProgress"));
    setWindowTitle(QStringLiteral("Vantrelo"));
    setWindowModality(Qt::ApplicationModal);
    auto* body = new QVBoxLayout(this);
    auto* text = new ZeltXPLabel(this);
    text->setObjectName(QStringLiteral("lblAttesa"));
    text->setCaption(QStringLiteral("Elaborazione del report in corso..."));
    body->addWidget(text);
    auto* bar = new QProgressBar(this);
    bar->setRange(0, 0);  // no end known: a moving bar
    body->addWidget(bar);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    ZeltXPButton* cancel = makeButton(*this, "cmdCancel", QStringLiteral("Annulla"));
    buttons->addWidget(cancel);
    body->addLayout(buttons);
    connect(cancel, &ZeltXPButton::clicked, this, &QueryProgressWindow::cmdCancel_Click);

    // The delay counts from when the window is built, not from when the query starts.
    m_started.start();
    m_sinceEvents.start();
    if (m_connection)
        m_connection->setProgressCheck([this] { return keepGoing(); });
}

QueryProgressWindow::~QueryProgressWindow()
{
    if (m_connection)
        m_connection->setProgressCheck({});
}

void QueryProgressWindow::cmdCancel_Click() { m_cancelled = true; }

// Escape and the close box only mark the query cancelled; the dialog stays open until its owner
// destroys it.
void QueryProgressWindow::reject() { cmdCancel_Click(); }

bool QueryProgressWindow::keepGoing()
{
    if (m_cancelled)
        return false;
    if (m_started.elapsed() < DelayMilliseconds)
        return true;
    if (isHidden())
        show();
    // Clicks on Annulla arrive only through processEvents. It runs at most once every 30 ms, so
    // the query is not slowed by running it on every check.
    if (m_sinceEvents.elapsed() >= EventIntervalMilliseconds) {
        QCoreApplication::processEvents();
        m_sinceEvents.restart();
    }
    // Checked again because the events just processed may include the click on Annulla.
    return !m_cancelled;
}
