#pragma once
// What the two search windows share: the AND/OR choice, OK building the
// filter fragment and refilling the list, "Reimposta", "Annulla", and the
// field contents kept for the rest of the run and shown again on reopening.
#include "core/Diagnostics.h"

#include <QDialog>
#include <QList>
#include <QStringList>

#include <map>

class QGridLayout;
class QVBoxLayout;
class ZeltXPComboBox;
class ZeltXPOptionButton;
class ZeltXPTextBox;

// The saved state of one search window: one slot per field in the order of
// the window's controls (text, or the key of the chosen list entry), and
// the AND/OR choice.
struct SearchState {
    QStringList savedValues;
    bool sized = false;
    bool orSelected = false;
};
extern std::map<QString, SearchState> gSearchState;  // by window class name

class SearchWindow : public QDialog {
    Q_OBJECT
public:
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdClear_Click();

    ZeltXPOptionButton* optAND() const { return m_optAND; }
    ZeltXPOptionButton* optOR() const { return m_optOR; }

protected:
    SearchWindow(const char* className, const QString& caption, QWidget* parent);

    ZeltXPTextBox* addText(const char* name, const QString& caption);
    // A "da"/"a" pair of fields on one row.
    void addRange(const char* fromName, const char* toName, const QString& caption);
    ZeltXPComboBox* addCombo(const char* name, const QString& caption);
    // Option buttons and command buttons under the fields; then the load.
    void finishWindow();

    // The first refusal of the typed values, empty when they pass.
    virtual QString refusal() const { return QString(); }
    virtual QString buildFragment(const QString& joiner) const = 0;
    virtual void storeFragment(const QString& fragment) = 0;
    virtual void loadLists() {}

    ZeltXPTextBox* text(const char* name) const;
    ZeltXPComboBox* combo(const char* name) const;

private:
    void Form_Load();
    void restoreState();
    void saveState();
    ZeltXPTextBox* makeText(const char* name);

    ProcedureOwner m_owner;
    QString m_className;
    QVBoxLayout* m_body;
    QGridLayout* m_grid;
    QList<QWidget*> m_fields;  // text boxes and lists, in the window's order
    ZeltXPOptionButton* m_optAND = nullptr;
    ZeltXPOptionButton* m_optOR = nullptr;
};
