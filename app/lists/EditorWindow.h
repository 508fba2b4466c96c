#pragma once
// What the two editors share: the data control, "Ok" (also Enter) checking
// and saving the row and refilling the list, "Annulla" (also Escape and the
// title bar's close) abandoning the row, after asking when something shown
// was changed, and the unload that frees the list's grid again.
#include "core/Diagnostics.h"
#include "lists/controls/MyADODC.h"

#include <QDialog>
#include <QStringList>

class QHBoxLayout;
class QVBoxLayout;

class EditorWindow : public QDialog {
    Q_OBJECT
public:
    void cmdOk_Click();
    void cmdCancel_Click();
    void done(int result) override;
    void reject() override;  // Escape and closing the window are "Annulla"

    bool hasUnsavedChanges() const;

protected:
    EditorWindow(const char* className, QWidget* parent);

    // The command row under the fields: "Ok", the default button, and
    // "Annulla" at its right end; a window adds its own buttons before them.
    QHBoxLayout* addCommandButtons(QVBoxLayout& body);
    // What the fields show now counts as unchanged.
    void rememberShownValues();
    // Checks the fields and saves the row; false, after saying why, when
    // the row is refused.
    virtual bool saveRow() = 0;

    const ProcedureOwner& owner() const { return m_owner; }
    MyADODC m_data;

private:
    void Form_Unload();
    QStringList shownValues() const;

    ProcedureOwner m_owner;
    QStringList m_shownValues;
};
