#pragma once
// The report chooser: one button for each of the first seventeen stored
// reports. A button asks the report's questions, then opens the list window
// in "Reportistica" mode on the report's SQL with the answers filled in.
#include <QDialog>

class ZeltXPButton;

class frmSplashReports : public QDialog {
    Q_OBJECT
public:
    static constexpr int ButtonCount = 17;  // cmdShowReport(0 to 16)

    explicit frmSplashReports(QWidget* parent = nullptr);

    ZeltXPButton* reportButton(int slot) const;

    void PopolaArrayReport();
    void cmdShowReport_Click(int slot);
    void cmdClose_Click();

private:
    void Form_Load();
    void addHeader();
    void addButtons();
};
