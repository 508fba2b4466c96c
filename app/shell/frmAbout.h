#pragma once
// The about box: product, maker and a button to the product's web page.
#include <QDialog>

class ZeltXPTextBox;

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);

    void cmdOk_Click();
    void cmdGoToWebPage_Click();

private:
    void Form_Load();
    ZeltXPTextBox* m_webPage;
};
