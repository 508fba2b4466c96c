/*
 * Base of the editor dialogs. Unsaved changes are found by comparing a snapshot of every child
 * control's shown value with the values shown now. A subclass calls rememberShownValues after
 * filling its fields and supplies saveRow. Ok refills the open list and closes only when saveRow
 * accepts the row. Escape and the window's close go through the same path as "Annulla", and every
 * way of closing ends in done, where Form_Unload clears gEditorOpen.
 */
#include "lists/EditorWindow.h"

#include "core/AppGlobals.h"
#include "core/PromptService.h"
#include "lists/WindowParts.h"
#include "lists/controls/ZeltXPButton.h"
#include "lists/controls/ZeltXPComboBox.h"
#include "lists/controls/ZeltXPDTPicker.h"
#include "lists/controls/ZeltXPOptionButton.h"
#include "lists/controls/ZeltXPTextBox.h"
#include "lists/frmGeneralGrid.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
const QString Title = QStringLiteral("Vantrelo");
const QString DiscardQuestion = QStringLiteral("Le modifiche non sono state salvate. Uscire senza salvarle?");

// The value a field shows, as text; empty for a control that is no field.
QString shownValue(const QWidget* control)
{
    if (const auto* box = qobject_cast<const ZeltXPTextBox*>(control))
        return box->text();
    // A list counts by its selected index, so picking another entry counts as a change even when
    // its text looks alike.
    if (const auto* list = qobject_cast<const ZeltXPComboBox*>(control))
        return QString::number(list->ListIndex());
    if (const auto* date = qobject_cast<const ZeltXPDTPicker*>(control))
        return date->DateText();
    if (const auto* option = qobject_cast<const ZeltXPOptionButton*>(control))
        return option->Value() ? QStringLiteral("1") : QStringLiteral("0");
    return QString();
}
}  // namespace

EditorWindow::EditorWindow(const char* className, QWidget* parent) : QDialog(parent), m_owner{className, ReportWording::Form}
{
    setObjectName(QString::fromLatin1(className));
}

QHBoxLayout* EditorWindow::addCommandButtons(QVBoxLayout& body)
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    ZeltXPButton* ok = makeButton(*this, "cmdOK", QStringLiteral("Ok"));
    ZeltXPButton* cancel = makeButton(*this, "cmdCancel", QStringLiteral("Annulla"));
    ok->setDefault(true);
    cancel->setProperty("CausesValidation", false);  // leaving without saving checks no field
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    body.addLayout(buttons);
    connect(ok, &ZeltXPButton::clicked, this, &EditorWindow::cmdOk_Click);
    connect(cancel, &ZeltXPButton::clicked, this, &EditorWindow::cmdCancel_Click);
    return buttons;
}

// There is one entry per child widget. Widgets that are no field add an empty entry, which
// compares equal on each call, so only field values can make a difference.
QStringList EditorWindow::shownValues() const
{
    QStringList values;
    for (const QWidget* control : findChildren<QWidget*>())
        values << shownValue(control);
    return values;
}

void EditorWindow::rememberShownValues() { m_shownValues = shownValues(); }

// Before any rememberShownValues call the snapshot is empty, and the window's child widgets make
// the current list longer, so changes are reported.
bool EditorWindow::hasUnsavedChanges() const { return shownValues() != m_shownValues; }

void EditorWindow::cmdOk_Click()
{
    runReported(m_owner, "cmdOk_Click", [this] {
        if (!saveRow())
            return;
        if (frmGeneralGrid* list = frmGeneralGrid::openList())
            list->ReFillGrid();
        done(QDialog::Accepted);
    });
}

void EditorWindow::cmdCancel_Click()
{
    runReported(m_owner, "cmdCancel_Click", [this] {
        // The question is asked only when something shown differs from the snapshot. Any answer
        // but Yes keeps the window open with its edits.
        if (hasUnsavedChanges() && MyMsgBox(DiscardQuestion, MsgBoxStyle::YesNo, Title) != MsgBoxResult::Yes)
            return;
        // The data control is told to cancel its pending update before the window closes.
        m_data.DoAction(MyADODC::CancelUpdate);
        done(QDialog::Rejected);
    });
}

// Routing reject through cmdCancel_Click makes Escape and the title bar's close ask the same
// question.
void EditorWindow::reject() { cmdCancel_Click(); }

// QDialog::done runs first, then Form_Unload, so each closing path clears gEditorOpen.
void EditorWindow::done(int result)
{
    QDialog::done(result);
    Form_Unload();
}

void EditorWindow::Form_Unload()
{
    traceProcedure(QString::fromLatin1(m_owner.name), QStringLiteral("Form_Unload"));
    gEditorOpen = false;
}
