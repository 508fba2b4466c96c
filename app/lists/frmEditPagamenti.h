#pragma once
// Adds or changes one movement of one account. The amount is shown as its
// absolute value with the direction on "Entrata"/"Uscita", and stored with
// its sign and a decimal point. The value date may be typed or left empty.
// "Stampa riepilogo" prints a receipt.
#include "lists/EditorWindow.h"
#include "reports/WebBrowser.h"

class ZeltXPComboBox;
class ZeltXPDTPicker;
class ZeltXPOptionButton;
class ZeltXPTextBox;

class frmEditPagamenti : public EditorWindow {
    Q_OBJECT
public:
    explicit frmEditPagamenti(QWidget* parent = nullptr);

    void Form_Activate();
    void txtDataPagamento_Validate(bool& cancel);
    void txtDataValuta_Validate(bool& cancel);
    void cmdPrint_Click();

    const WebBrowser& web() const { return m_web; }

protected:
    void showEvent(QShowEvent* event) override;
    bool saveRow() override;

private:
    void Form_Load();
    void loadAccounts();
    void showAmount();
    QString refusal() const;
    bool valueDateRefused() const;

    WebBrowser m_web;
    ZeltXPComboBox* m_cboAnagrafica;
    ZeltXPDTPicker* m_txtDataPagamento;
    ZeltXPTextBox* m_txtImporto;
    ZeltXPDTPicker* m_txtDataValuta;
    ZeltXPTextBox* m_txtCausale;
    ZeltXPTextBox* m_txtNotePagamento;
    ZeltXPOptionButton* m_optEntrata;
    ZeltXPOptionButton* m_optUscita;
};
