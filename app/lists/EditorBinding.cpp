/*
 * Binds each text box, date picker and drop-down list of a form to the data control's field whose
 * name matches the control's name after its prefix, ignoring case. Controls that match no field
 * stay unbound.
 */
#include "lists/EditorBinding.h"

#include "lists/controls/MyADODC.h"
#include "lists/controls/ZeltXPComboBox.h"
#include "lists/controls/ZeltXPDTPicker.h"
#include "lists/controls/ZeltXPTextBox.h"

namespace {
// Returns the index of the first field for which prefix plus field name equals the control's name,
// ignoring case, or -1 when none does.
int fieldNamed(const QStringList& fieldNames, const QString& controlName, const QLatin1String prefix)
{
    for (int i = 0; i < fieldNames.size(); ++i)
        if (controlName.compare(prefix + fieldNames[i], Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}
}  // namespace

void bindControlsByName(const QWidget& form, const QStringList& fieldNames, MyADODC& data)
{
    for (QWidget* control : form.findChildren<QWidget*>()) {
        int field = -1;
        if (qobject_cast<ZeltXPTextBox*>(control) || qobject_cast<ZeltXPDTPicker*>(control))
            field = fieldNamed(fieldNames, control->objectName(), QLatin1String("txt"));
        else if (qobject_cast<ZeltXPComboBox*>(control))
            field = fieldNamed(fieldNames, control->objectName() + QStringLiteral("id"), QLatin1String("cbo"));
        if (field >= 0)
            data.BindField(control, field);
    }
}
