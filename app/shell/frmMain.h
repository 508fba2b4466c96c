#pragma once
// The main window: a panel of large buttons for the lists, the reports,
// the heading of printed lists, the database backup and the about box.
// Closing it ends the program.
#include <QWidget>

class ZeltXPButton;
class ZeltXPForm;

class frmMain : public QWidget {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);

    ZeltXPButton* button(const char* name) const;

    void cmdAnagrafica_Click();
    void cmdContiCorrenti_Click();
    void cmdReportistica_Click();
    void cmdCambiaIntestazione_Click();
    void cmdBackup_Click();
    void cmdInfo_Click();
    void cmdImportaEstratto_Click();
    void cmdEsci_Click();

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void annullaWhere();
    void openList(const QString& mode, const QString& title);
    ZeltXPForm* m_title;
};
