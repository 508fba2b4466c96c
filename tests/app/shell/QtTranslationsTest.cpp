#include "../../support/AppFixture.h"

#include "shell/QtTranslations.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>

namespace {
QString cancelCaption()
{
    QInputDialog dialog;
    QPushButton* cancel = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel);
    return cancel ? cancel->text() : QString();
}

QString fileDialogLookIn()
{
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto* lookIn = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
    return lookIn ? lookIn->text() : QString();
}
}  // namespace

class QtTexts : public AppFixture {};

TEST_F(QtTexts, QtDialogsSpeakItalianUnderAnItalianLocale)
{
    ASSERT_EQ(cancelCaption(), "&Cancel") << "Qt's own texts before the translations are in place";
    {
        const QtTranslations translations;
        EXPECT_EQ(cancelCaption(), "&Annulla");
        EXPECT_EQ(fileDialogLookIn(), "Cerca in:");
        EXPECT_EQ(QDialogButtonBox(QDialogButtonBox::Save).button(QDialogButtonBox::Save)->text(), "Salva");
    }
    EXPECT_EQ(cancelCaption(), "&Cancel") << "removed with the object";
}
