#pragma once
// While it lives, a long read or write of a statement shows this small
// window with a progress bar and "Annulla" once it has run for a moment;
// pressing "Annulla" (or Escape) makes the next progress report answer
// false, which stops the work with nothing written. The work runs on the
// interface thread: the window is kept alive from its progress reports.
#include <QDialog>
#include <QElapsedTimer>

class QProgressBar;

class ImportProgressWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int DelayMilliseconds = 500;

    ImportProgressWindow(const QString& caption, QWidget* owner);

    // The progress report: true to go on.
    bool report(qint64 done, qint64 total);

    void cmdAnnulla_Click();
    void reject() override;
    bool cancelled() const { return m_cancelled; }

private:
    QProgressBar* m_bar;
    QElapsedTimer m_started;
    QElapsedTimer m_sinceEvents;
    bool m_cancelled = false;
};
