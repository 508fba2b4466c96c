/*
 * Base of the search dialogs. A subclass adds its labelled text boxes, ranges and lists, then
 * calls finishWindow, which adds the AND/OR options and the buttons and runs the load.
 * gSearchState, keyed by the window's class name, holds each window's field values for the rest of
 * the run. Form_Load fills the lists and then restores those values. OK checks refusal, builds and
 * stores the fragment, refills the open list and saves the state. "Reimposta" clears the fields
 * and saves that at once.
 */
#include "lists/SearchWindow.h"

#include "core/PromptService.h"
#include "core/basGeneral.h"
#include "lists/WindowParts.h"
#include "lists/controls/ZeltXPButton.h"
#include "lists/controls/ZeltXPComboBox.h"
#include "lists/controls/ZeltXPLabel.h"
#include "lists/controls/ZeltXPOptionButton.h"
#include "lists/controls/ZeltXPTextBox.h"
#include "lists/frmGeneralGrid.h"
#include "shell/DisattivaTabstop.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

// operator[] creates a class's entry on first use, with sized and orSelected false.
std::map<QString, SearchState> gSearchState;

namespace {
const QString Title = QStringLiteral("Vantrelo");

// A list's choice is kept by the entry's key, not by its position: the
// entries may have changed when the window opens again.
QString keyOfSelection(const ZeltXPComboBox& list)
{
    // An empty key stands for "no choice".
    return list.ListIndex() < 0 ? QString() : QString::number(list.ItemData(list.ListIndex()));
}

// An empty or non-numeric key gives -1, and findData also gives -1 when no entry carries the key.
// Restoring then passes -1 rather than picking some other entry.
int indexOfKey(const ZeltXPComboBox& list, const QString& key)
{
    bool isKey = false;
    const int tag = key.toInt(&isKey);
    return isKey ? list.findData(tag) : -1;
}
}  // namespace

SearchWindow::SearchWindow(const char* className, const QString& caption, QWidget* parent)
    : QDialog(parent), m_owner{className, ReportWording::Form}, m_className(QString::fromLatin1(className)), m_grid(new QGridLayout)
{
    setObjectName(m_className);
    m_body = buildWindowFrame(*this, caption, caption, QStringLiteral("Impostare i criteri di ricerca"));
    m_body->addLayout(m_grid);
}

// The order in which fields are made is the order of m_fields, and that order defines the slots of
// savedValues.
ZeltXPTextBox* SearchWindow::makeText(const char* name)
{
    auto* field = new ZeltXPTextBox(this);
    field->setObjectName(QString::fromLatin1(name));
    m_fields << field;
    return field;
}

ZeltXPTextBox* SearchWindow::addText(const char* name, const QString& caption)
{
    ZeltXPTextBox* field = makeText(name);
    addLabelledRow(*m_grid, field, caption);
    return field;
}

void SearchWindow::addRange(const char* fromName, const char* toName, const QString& caption)
{
    auto* range = new QWidget(this);
    auto* row = new QHBoxLayout(range);
    row->setContentsMargins(0, 0, 0, 0);
    // The "da" field comes first, then the "a" field, each after its own small label.
    for (const auto& [name, word] : {std::pair{fromName, "da"}, std::pair{toName, "a"}}) {
        auto* label = new ZeltXPLabel(this);
        label->setCaption(QString::fromLatin1(word));
        row->addWidget(label);
        row->addWidget(makeText(name));
    }
    auto* label = new ZeltXPLabel(this);
    label->setCaption(caption);
    const int at = m_grid->rowCount();
    m_grid->addWidget(label, at, 0);
    m_grid->addWidget(range, at, 1);
}

ZeltXPComboBox* SearchWindow::addCombo(const char* name, const QString& caption)
{
    auto* list = new ZeltXPComboBox(this);
    list->setObjectName(QString::fromLatin1(name));
    m_fields << list;
    addLabelledRow(*m_grid, list, caption);
    return list;
}

void SearchWindow::finishWindow()
{
    auto* options = new QHBoxLayout;
    m_optAND = new ZeltXPOptionButton(this);
    m_optAND->setObjectName(QStringLiteral("optAND"));
    m_optAND->setCaption(QStringLiteral("AND"));
    // AND is the default; Form_Load switches to OR only when the saved state says so.
    m_optAND->setValue(true);
    m_optOR = new ZeltXPOptionButton(this);
    m_optOR->setObjectName(QStringLiteral("optOR"));
    m_optOR->setCaption(QStringLiteral("OR"));
    options->addWidget(m_optAND);
    options->addWidget(m_optOR);
    options->addStretch();
    m_body->addLayout(options);

    auto* buttons = new QHBoxLayout;
    ZeltXPButton* clear = makeButton(*this, "cmdClear", QStringLiteral("Reimposta"));
    ZeltXPButton* ok = makeButton(*this, "cmdOK", QStringLiteral("Ok"));
    ZeltXPButton* cancel = makeButton(*this, "cmdCancel", QStringLiteral("Annulla"));
    ok->setDefault(true);  // Enter searches; Escape is "Annulla"
    buttons->addWidget(clear);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    m_body->addLayout(buttons);
    connect(ok, &ZeltXPButton::clicked, this, &SearchWindow::cmdOK_Click);
    connect(cancel, &ZeltXPButton::clicked, this, &SearchWindow::cmdCancel_Click);
    connect(clear, &ZeltXPButton::clicked, this, &SearchWindow::cmdClear_Click);
    // The height grows 34 per grid row over a base of 200: 4 rows give 336.
    resize(560, 200 + 34 * m_grid->rowCount());

    // Loading here, after the subclass has added its fields, lets loadLists fill them and lets the
    // saved slots line up with m_fields.
    Form_Load();
}

// Looks the control up by object name; findChild gives nullptr when no child has that name.
ZeltXPTextBox* SearchWindow::text(const char* name) const { return findChild<ZeltXPTextBox*>(QString::fromLatin1(name)); }

ZeltXPComboBox* SearchWindow::combo(const char* name) const { return findChild<ZeltXPComboBox*>(QString::fromLatin1(name)); }

void SearchWindow::Form_Load()
{
    runReported(m_owner, "Form_Load", [this] {
        DisattivaTabstop(findChildren<QWidget*>());
        CenterForm(this);
        OpenDb();
        loadLists();
        SearchState& state = gSearchState[m_className];
        // Only on the first opening for this class are the lists set to no choice and one empty
        // slot made per field. sized then stays set for the run, so later openings restore
        // instead.
        if (!state.sized) {
            for (QWidget* field : m_fields)
                if (auto* list = qobject_cast<ZeltXPComboBox*>(field))
                    list->setListIndex(-1);
            state.savedValues = QStringList(m_fields.size(), QString());
            state.sized = true;
        }
        // The restore runs after loadLists so the saved keys can be found among the fresh entries.
        restoreState();
        if (state.orSelected) {
            m_optOR->setValue(true);
            m_optAND->setValue(false);
        }
    });
}

void SearchWindow::restoreState()
{
    const QStringList& savedValues = gSearchState[m_className].savedValues;
    // Only as many slots as both lists have are used. A list slot is always applied, while an
    // empty text slot leaves the text box as it is.
    for (int i = 0; i < m_fields.size() && i < savedValues.size(); ++i) {
        if (auto* list = qobject_cast<ZeltXPComboBox*>(m_fields[i]))
            list->setListIndex(indexOfKey(*list, savedValues[i]));
        else if (auto* field = qobject_cast<ZeltXPTextBox*>(m_fields[i]); field && !savedValues[i].isEmpty())
            field->setText(savedValues[i]);
    }
}

void SearchWindow::saveState()
{
    SearchState& state = gSearchState[m_className];
    // One entry is appended per text box or list, the only kinds m_fields holds, so the slots stay
    // aligned with the fields.
    state.savedValues.clear();
    for (QWidget* field : m_fields) {
        if (auto* box = qobject_cast<ZeltXPTextBox*>(field))
            state.savedValues << box->text();
        else if (auto* list = qobject_cast<ZeltXPComboBox*>(field))
            state.savedValues << keyOfSelection(*list);
    }
}

void SearchWindow::cmdOK_Click()
{
    runReported(m_owner, "cmdOk_Click", [this] {
        const QString joiner = m_optAND->Value() ? QStringLiteral(" AND ") : QStringLiteral(" OR ");
        // A refusal shows its message and keeps the window open with nothing stored.
        if (const QString refused = refusal(); !refused.isEmpty()) {
            MyMsgBox(refused, MsgBoxStyle::Exclamation, Title);
            return;
        }
        storeFragment(buildFragment(joiner));
        if (frmGeneralGrid* list = frmGeneralGrid::openList())
            list->ReFillGrid();
        // The AND/OR choice and the values are saved only for an accepted search; "Annulla" leaves
        // the last saved state.
        gSearchState[m_className].orSelected = m_optOR->Value();
        saveState();
        done(QDialog::Accepted);
    });
}

void SearchWindow::cmdClear_Click()
{
    runReported(m_owner, "cmdClear_Click", [this] {
        for (QWidget* field : m_fields) {
            if (auto* box = qobject_cast<ZeltXPTextBox*>(field))
                box->clear();
            else if (auto* list = qobject_cast<ZeltXPComboBox*>(field))
                list->setListIndex(-1);
        }
        // Saving at once means that reopening after "Reimposta" and then "Annulla" shows empty
        // fields. The AND/OR choice is not saved here.
        saveState();
    });
}

void SearchWindow::cmdCancel_Click()
{
    runReported(m_owner, "cmdCancel_Click", [this] { done(QDialog::Rejected); });
}
