#pragma once
// The one list window: accounts, movements or the result of a stored
// report, by gListMode. Editors and search windows open from here by class
// name and call ReFillGrid of the open list when they change data or filter.
#include "reports/WebBrowser.h"

#include <QDialog>

#include <optional>

class ZeltXPButton;
class ZeltXPForm;
class ZeltXPLabel;
class ZeltXPListBox;

class frmGeneralGrid : public QDialog {
    Q_OBJECT
public:
    explicit frmGeneralGrid(QWidget* parent = nullptr);

    // The list window most recently loaded and still alive, if any.
    static frmGeneralGrid* openList();

    void ReFillGrid();

    ZeltXPListBox* grid() const { return m_grid; }
    ZeltXPLabel* totalLabel() const { return m_lblTotaleImporti; }
    ZeltXPButton* button(const char* name) const;
    QString titleCaption() const;
    const WebBrowser& web() const { return m_web; }

    void grid_Click();
    void grid_DblClick();
    void grid_RowColChange();
    void grid_KeyDown(int key);
    void cmdAdd_Click();
    void cmdDelete_Click();
    void cmdSelect_Click();
    void cmdPrintGrid_Click();
    void cmdEsportaDati_Click();
    void cmdApriPagamenti_Click();
    void cmdImporta_Click();
    void cmdClose_Click();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Form_Load();
    void Form_Resize();
    void ClearGrid();
    void FillGrid();
    void FillGridAnagrafica();
    void FillGridPagamenti();
    void FillGridReportistica();
    void MiglioraIntestazioni();
    void EliminaAnagrafica(qint64 key);
    void EliminaPagamento(qint64 key);
    void showTotal(const QString& caption);
    void selectCurrentRow();
    bool confirmDelete(const std::optional<QString>& description);
    void openWindowOfMode(const QString& prefix);
    ZeltXPButton* addButton(const char* name, const char* caption, int left, void (frmGeneralGrid::*command)());

    ZeltXPForm* m_title;
    ZeltXPListBox* m_grid;
    ZeltXPLabel* m_lblTotaleImporti;
    WebBrowser m_web;
};
