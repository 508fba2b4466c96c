#pragma once
// The imports of bank statements, newest first; "Annulla importazione"
// removes exactly the movements of the selected import after asking, and
// names those edited since.
#include <QDialog>

class ZeltXPListBox;

class frmImportazioni : public QDialog {
    Q_OBJECT
public:
    explicit frmImportazioni(QWidget* parent = nullptr);

    ZeltXPListBox* grid() const { return m_grid; }

    void cmdAnnullaImportazione_Click();
    void cmdChiudi_Click();

private:
    void Form_Load();
    void FillGrid();
    ZeltXPListBox* m_grid;
};
