#pragma once
// The export chooser: five targets, the answer left in gExportChoice
// (empty when cancelled).
#include <QDialog>

class ZeltXPButton;
class ZeltXPOptionButton;

class frmSplashExport : public QDialog {
    Q_OBJECT
public:
    explicit frmSplashExport(QWidget* parent = nullptr);

    ZeltXPOptionButton* option(int index) const;
    void cmdOk_Click();
    void cmdAnnulla_Click();

private:
    void Form_Load();
};
