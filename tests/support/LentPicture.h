#pragma once
// Checks that a window shows a picture lent by a button of the main window.
#include "lists/controls/ZeltXPButton.h"
#include "lists/controls/ZeltXPPicture.h"
#include "shell/frmMain.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>

// A picture that is on the window and draws what the main window's button shows.
inline void expectLentPicture(QWidget& window, const char* button)
{
    frmMain main;
    const QImage lent = main.button(button)->Picture().toImage();
    const QList<ZeltXPPicture*> pictures = window.findChildren<ZeltXPPicture*>();
    const auto shown = std::find_if(pictures.begin(), pictures.end(), [&](const ZeltXPPicture* picture) {
        return picture->isVisibleTo(&window) && picture->Picture().toImage() == lent;
    });
    ASSERT_NE(shown, pictures.end()) << "no picture of " << button;
    EXPECT_EQ((*shown)->size(), lent.size());
    // Drawn as it is: the picture over what an empty picture control shows there.
    ZeltXPPicture empty((*shown)->parentWidget());
    empty.setGeometry((*shown)->geometry());
    QImage expected = empty.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QPainter(&expected).drawImage(0, 0, lent);
    EXPECT_EQ((*shown)->grab().toImage().convertToFormat(QImage::Format_ARGB32), expected);
}
