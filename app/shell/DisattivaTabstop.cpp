/*
 * Prepares a window's controls in two passes under runReported, with basGeneral as the owner. The
 * first pass adjusts each control by its kind. The second pass gives push buttons whose caption is
 * in the table an accelerator letter.
 */
#include "shell/DisattivaTabstop.h"

#include "core/Diagnostics.h"
#include "lists/controls/ZeltXPForm.h"
#include "shell/AppPictures.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>

#include <map>

namespace {
// The ZeltXPPicture, ZeltXPFrame and WebBrowser kinds are matched by class name through
// inherits(); the other kinds are matched with qobject_cast.
bool isPassive(const QWidget* control)
{
    // labels, pictures, frames and the web browser
    return qobject_cast<const QLabel*>(control) || control->inherits("ZeltXPPicture") || control->inherits("ZeltXPFrame")
        || qobject_cast<const QGroupBox*>(control) || qobject_cast<const QTextBrowser*>(control)
        || control->inherits("WebBrowser");
}

// The branches exclude each other, so a control gets at most one change, and the passive test is
// checked first.
void prepareKind(QWidget* control)
{
    if (isPassive(control)) {
        control->setFocusPolicy(Qt::NoFocus);
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        // A combo box that is not editable only offers its own entries.
        combo->setEditable(false);
    } else if (auto* title = qobject_cast<ZeltXPForm*>(control)) {
        title->setDrawGradientForm(true);
        title->setIcon(AppPictures::appIcon());
    }
}

void addAccelerator(QPushButton* button)
{
    static const std::map<QString, QString> accelerated = {
        {"Stampa", "S&tampa"},       {"Esci", "E&sci"},       {"Elimina", "&Elimina"},
        {"Aggiungi", "&Aggiungi"},   {"Cerca", "&Cerca"},     {"Esporta CSV", "Espo&rta CSV"},
        {"Versa", "&Versa"},         {"Ok", "&Ok"},           {"Annulla", "A&nnulla"},
        {"Reimposta", "&Reimposta"},
    };
    // Captions are matched on the exact text. A caption that already has an ampersand, or differs
    // in case or spacing, is left alone, so a second call changes nothing.
    const auto found = accelerated.find(button->text());
    if (found != accelerated.end())
        button->setText(found->second);
}
}  // namespace

void DisattivaTabstop(const QList<QWidget*>& controls)
{
    runReported(basGeneral, "DisattivaTabstop", [&] {
        for (QWidget* control : controls)
            prepareKind(control);
        for (QWidget* control : controls)
            if (auto* button = qobject_cast<QPushButton*>(control))
                addAccelerator(button);
    });
}
