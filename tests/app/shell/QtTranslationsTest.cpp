/*
 * Checks that while a QtTranslations object lives, Qt's own dialog texts read in Italian, and that
 * they return to English once it is destroyed. The helpers read the captions off real Qt dialogs.
 */
#include "../../support/AppFixture.h"

#include "shell/QtTranslations.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>

namespace {
// Returns the Cancel button's caption, or an empty string when the dialog has no button box or no
// Cancel button.
QString cancelCaption()
{
    QInputDialog dialog;
    dialog.show();  // builds its buttons
    const auto* buttons = dialog.findChild<QDialogButtonBox*>();
    const QPushButton* cancel = buttons ? buttons->button(QDialogButtonBox::Cancel) : nullptr;
    return cancel ? cancel->text() : QString();
}

QString fileDialogLookIn()
{
    QFileDialog dialog;
    // The non-native dialog builds Qt's own widgets, among them the label named lookInLabel that
    // carries the translated text.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto* lookIn = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
    return lookIn ? lookIn->text() : QString();
}
}  // namespace

class QtTexts : public AppFixture {};

TEST_F(QtTexts, QtDialogsSpeakItalianUnderAnItalianLocale)
{
    ASSERT_EQ(cancelCaption(), QStringLiteral("Cancel")) << "Qt's own texts before the translations are in place";
    {
        // The inner scope ends the object's life before the last check.
        const QtTranslations translations;
        EXPECT_EQ(cancelCaption(), QStringLiteral("Annulla"));
        EXPECT_EQ(fileDialogLookIn(), QStringLiteral("Cerca in:"));
        EXPECT_EQ(QDialogButtonBox(QDialogButtonBox::Save).button(QDialogButtonBox::Save)->text(), QStringLiteral("Salva"));
    }
    EXPECT_EQ(cancelCaption(), QStringLiteral("Cancel")) << "removed with the object";
}
