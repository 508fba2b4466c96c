#pragma once
// Adds or changes one movement of one account. The amount is shown as its
// absolute value with the direction on "Entrata"/"Uscita", and stored with
// its sign and a decimal point. The value date may be typed or left empty.
// "Stampa riepilogo" prints a receipt.
#include "lists/controls/MyADODC.h"
#include "reports/WebBrowser.h"

#include <QDialog>

class ZeltXPComboBox;
class ZeltXPDTPicker;
class ZeltXPOptionButton;
class ZeltXPTextBox;

class frmEditPagamenti : public QDialog {
    Q_OBJECT
public:
    explicit frmEditPagamenti(QWidget* parent = nullptr);

    void Form_Activate();
    void txtDataPagamento_Validate(bool& cancel);
    void txtDataValuta_Validate(bool& cancel);
    void cmdOk_Click();
    void cmdCancel_Click();
    void cmdPrint_Click();
    void done(int result) override;

    const WebBrowser& web() const { return m_web; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Form_Load();
    void Form_Unload();
    void loadAccounts();
    void showAmount();
    QString refusal() const;
    bool valueDateRefused() const;

    MyADODC m_data;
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
