#pragma once
// Adds or changes one account. The list window opens it after setting
// gNewRecord (and gSelectedId for a change); OK refuses an empty or
// duplicate name, asks before keeping an IBAN that fails its check digits,
// stamps the time, saves and refills the list.
#include "lists/EditorWindow.h"

class QGridLayout;
class ZeltXPTextBox;

class frmEditAnagrafica : public EditorWindow {
    Q_OBJECT
public:
    explicit frmEditAnagrafica(QWidget* parent = nullptr);

protected:
    bool saveRow() override;

private:
    void Form_Load();
    bool ibanAccepted() const;
    ZeltXPTextBox* addField(QGridLayout& grid, const char* name, const QString& caption);

    ZeltXPTextBox* m_txtCognome = nullptr;
    ZeltXPTextBox* m_txtNome = nullptr;
};
