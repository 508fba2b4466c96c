/*
 * Checks that DisattivaTabstop prepares every widget it is given. Labels, pictures and frames lose
 * keyboard focus, editable combo boxes stop being editable and text boxes keep their focus. The
 * form title bar gets its gradient and icon, and standard button captions receive their access
 * keys, while a second run changes nothing more.
 */
#include "core/Diagnostics.h"
#include "lists/controls/ZeltXPButton.h"
#include "lists/controls/ZeltXPForm.h"
#include "lists/controls/ZeltXPLabel.h"
#include "lists/controls/ZeltXPPicture.h"
#include "lists/controls/ZeltXPTextBox.h"
#include "shell/DisattivaTabstop.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>

TEST(DisattivaTabstop, PreparesKindsAndStandardCaptions)
{
    QDialog window;
    auto* label = new ZeltXPLabel(&window);
    label->setFocusPolicy(Qt::StrongFocus);
    auto* picture = new ZeltXPPicture(&window);
    picture->setFocusPolicy(Qt::StrongFocus);
    auto* frame = new QGroupBox(&window);
    auto* combo = new QComboBox(&window);
    combo->setEditable(true);
    auto* text = new ZeltXPTextBox(&window);
    auto* title = new ZeltXPForm(&window);

    // Each pair is a caption as designed and as prepared. Only an exact known word gets an
    // ampersand, at a fixed letter. So "OK", "ok", an already marked "&Ok" and the unknown "Salva"
    // stay as they are.
    const std::pair<const char*, const char*> captions[] = {
        {"Stampa", "S&tampa"},       {"Esci", "E&sci"},           {"Elimina", "&Elimina"},  {"Aggiungi", "&Aggiungi"},
        {"Cerca", "&Cerca"},         {"Esporta CSV", "Espo&rta CSV"}, {"Versa", "&Versa"}, {"Ok", "&Ok"},
        {"Annulla", "A&nnulla"},     {"Reimposta", "&Reimposta"}, {"OK", "OK"},             {"ok", "ok"},
        {"&Ok", "&Ok"},              {"Salva", "Salva"},
    };
    QList<ZeltXPButton*> buttons;
    for (const auto& [designed, prepared] : captions) {
        buttons << new ZeltXPButton(&window);
        buttons.back()->setCaption(designed);
    }

    for (int run = 0; run < 2; ++run) {  // a second run changes nothing
        DisattivaTabstop(window.findChildren<QWidget*>());
        EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
        EXPECT_EQ(picture->focusPolicy(), Qt::NoFocus);
        EXPECT_EQ(frame->focusPolicy(), Qt::NoFocus);
        EXPECT_FALSE(combo->isEditable());
        EXPECT_EQ(text->focusPolicy(), Qt::StrongFocus);
        EXPECT_TRUE(title->DrawGradientForm());
        EXPECT_FALSE(title->Icon().isNull());
        for (int i = 0; i < buttons.size(); ++i)
            EXPECT_EQ(buttons[i]->Caption(), captions[i].second) << captions[i].first;
    }
}

TEST(DisattivaTabstop, WindowWithoutTitleBarIsPrepared)
{
    QDialog window;
    // A plain QLabel loses focus too, in a window with no ZeltXPForm.
    auto* label = new QLabel(&window);
    label->setFocusPolicy(Qt::StrongFocus);
    auto* combo = new QComboBox(&window);
    combo->setEditable(true);
    DisattivaTabstop(window.findChildren<QWidget*>());
    EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(combo->isEditable());
}
