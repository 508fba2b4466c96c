#pragma once
// Adds or changes one account. The list window opens it after setting
// gNewRecord (and gSelectedId for a change); OK refuses an empty or
// duplicate name, asks before keeping an IBAN that fails its check digits,
// stamps the time, saves and refills the list.
#include "lists/controls/MyADODC.h"

#include <QDialog>

class QGridLayout;
class ZeltXPTextBox;

class frmEditAnagrafica : public QDialog {
    Q_OBJECT
public:
    explicit frmEditAnagrafica(QWidget* parent = nullptr);

    void cmdOk_Click();
    void cmdCancel_Click();
    void done(int result) override;

private:
    void Form_Load();
    void Form_Unload();
    bool ibanAccepted() const;
    ZeltXPTextBox* addField(QGridLayout& grid, const char* name, const QString& caption);

    MyADODC m_data;
    ZeltXPTextBox* m_txtCognome = nullptr;
    ZeltXPTextBox* m_txtNome = nullptr;
};
