#pragma once
// The import of a bank statement: the user picks the file, whose format is
// recognised from its content; the account is found by the IBAN the file
// carries, chosen from the list, or created from the file after asking.
// Every row is listed with its state and a tick box before anything is
// written; a tabular file shows its columns' roles, which the user may
// change, and a confirmed layout is saved under a name. "Importa" writes
// the ticked rows in one unit of work.
#include "import/ImportPlan.h"
#include "import/StatementForImport.h"

#include <QDialog>

#include <functional>
#include <optional>

class ImportRowsModel;
class QComboBox;
class QGroupBox;
class QTableView;
class QTableWidget;
class QVBoxLayout;
class ZeltXPButton;
class ZeltXPComboBox;
class ZeltXPLabel;
class ZeltXPTextBox;

class frmImportaEstratto : public QDialog {
    Q_OBJECT
public:
    explicit frmImportaEstratto(QWidget* parent = nullptr);
    ~frmImportaEstratto() override;

    void cmdSfoglia_Click();
    void cmdImporta_Click();
    void cmdImportazioni_Click();
    void cmdChiudi_Click();
    void cboConto_Click();
    void cboEstratto_Click();
    void cboRuolo_Click(int column, ColumnRole role);
    void cboFormatoData_Click();
    void cboSeparatoreDecimale_Click();

    // Reads a file as if the user had picked it.
    void loadFile(const QString& path);

    const ImportPlan& plan() const { return m_plan; }
    const std::optional<StatementForImport>& statement() const { return m_read; }

private:
    void Form_Load();
    void buildFileRow(QVBoxLayout& body);
    void buildColumnEditor(QVBoxLayout& body);
    void buildSummary(QVBoxLayout& body);
    bool readFile(const std::optional<TabularMapping>& mapping);
    void forgetStatement();
    void showStatement();
    void showColumns();
    void showStatementChoice();
    void loadAccounts();
    void chooseAccount();
    void replan();
    void showTotals();
    void showBalances();
    void editMapping(const std::function<void(TabularMapping&)>& change);
    void rereadWithEditedMapping();
    void offerToSaveMapping();
    void tellEarlierImport();
    const AccountStatement* currentStatement() const;

    std::optional<StatementForImport> m_read;
    std::optional<TabularMapping> m_editedMapping;
    size_t m_statementIndex = 0;
    ImportPlan m_plan;
    ImportRowsModel* m_model;

    ZeltXPTextBox* m_txtFile;
    ZeltXPLabel* m_lblFormato;
    ZeltXPComboBox* m_cboEstratto;
    ZeltXPComboBox* m_cboConto;
    ZeltXPLabel* m_lblConto;
    QGroupBox* m_fraColonne;
    QTableWidget* m_grdColonne;
    QComboBox* m_cboFormatoData;
    QComboBox* m_cboSeparatoreDecimale;
    ZeltXPLabel* m_lblMappatura;
    QTableView* m_grdMovimenti;
    ZeltXPLabel* m_lblTotali;
    ZeltXPLabel* m_lblSaldi;
    ZeltXPButton* m_cmdImporta;
};
