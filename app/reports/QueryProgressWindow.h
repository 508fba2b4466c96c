#pragma once
// While it lives, a query on the connection that runs for more than a
// second shows this small window with "Annulla"; pressing it (or Escape)
// stops the query, which then raises QueryCancelled and shows nothing.
// The query runs on the interface thread: the window is kept alive from
// SQLite's progress handler.
#include <QDialog>
#include <QElapsedTimer>

class SqliteConnection;

class QueryProgressWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int DelayMilliseconds = 1000;

    QueryProgressWindow(SqliteConnection* connection, QWidget* owner);  // null connection: nothing to watch
    ~QueryProgressWindow() override;
    QueryProgressWindow(const QueryProgressWindow&) = delete;
    QueryProgressWindow& operator=(const QueryProgressWindow&) = delete;

    void cmdCancel_Click();
    void reject() override;
    bool cancelled() const { return m_cancelled; }

private:
    bool keepGoing();

    SqliteConnection* m_connection;
    QElapsedTimer m_started;
    QElapsedTimer m_sinceEvents;
    bool m_cancelled = false;
};
