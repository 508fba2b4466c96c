/*
 * Builds the parts shared by the windows. buildWindowFrame makes a dialog frameless, puts a
 * ZeltXPForm title bar on top and a header below it (a bold, larger title, a description and an
 * optional picture). It returns the body layout where the caller adds its content. addLabelledRow
 * adds a label and a control as the next grid row, and makeButton creates a button with a name, a
 * caption and a minimum size.
 */
#include "lists/WindowParts.h"

#include "lists/controls/ZeltXPButton.h"
#include "lists/controls/ZeltXPForm.h"
#include "lists/controls/ZeltXPLabel.h"
#include "lists/controls/ZeltXPPicture.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

QVBoxLayout* buildWindowFrame(QDialog& window, const QString& caption, const QString& headerTitle,
                              const QString& headerDescription, const QPixmap& headerPicture)
{
    // The window has no system frame; the ZeltXPForm at the top carries the caption, with its
    // minimise and maximise buttons off.
    window.setWindowFlag(Qt::FramelessWindowHint);
    window.setWindowTitle(caption);
    auto* outer = new QVBoxLayout(&window);
    // The outer layout has no margins, so the title bar reaches the window's edges; the body gets
    // its own margins of 12, 8, 12 and 12.
    outer->setContentsMargins(0, 0, 0, 0);
    auto* title = new ZeltXPForm(&window);
    title->setObjectName(QStringLiteral("ZeltXPForm1"));
    title->setCaption(caption);
    title->setMinButton(false);
    title->setMaxButton(false);
    outer->addWidget(title);

    auto* header = new ZeltXPLabel(&window);
    header->setObjectName(QStringLiteral("lblHeaderTitle"));
    header->setCaption(headerTitle);
    QFont bold = header->font();
    bold.setBold(true);
    // The header font is 1.3 times the label's point size: 9 points become 11.7.
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    header->setFont(bold);
    auto* description = new ZeltXPLabel(&window);
    description->setObjectName(QStringLiteral("lblHeaderDescription"));
    description->setCaption(headerDescription);

    auto* texts = new QVBoxLayout;
    texts->addWidget(header);
    texts->addWidget(description);
    auto* headerRow = new QHBoxLayout;
    // The picture is added only for a non-null pixmap, at its exact size; without it the texts
    // start the row.
    if (!headerPicture.isNull()) {
        auto* picture = new ZeltXPPicture(&window);
        picture->setObjectName(QStringLiteral("picHeader"));
        picture->setFixedSize(headerPicture.size());
        picture->setPicture(headerPicture);
        headerRow->addWidget(picture);
    }
    // Stretch 1 gives the texts the width left beside the picture.
    headerRow->addLayout(texts, 1);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 8, 12, 12);
    body->addLayout(headerRow);
    body->addSpacing(8);
    outer->addLayout(body);
    return body;
}

ZeltXPLabel* addLabelledRow(QGridLayout& grid, QWidget* control, const QString& caption)
{
    // The label is parented to the control's parent widget, so the control must already have one.
    auto* label = new ZeltXPLabel(control->parentWidget());
    // The label's name is "lbl" followed by the control's name after its first three characters:
    // txtNome gives lblNome.
    label->setObjectName(QStringLiteral("lbl") + control->objectName().mid(3));
    label->setCaption(caption);
    label->setBuddy(control);
    // Each call takes the grid's current row count as the row index for the new pair.
    const int row = grid.rowCount();
    grid.addWidget(label, row, 0);
    grid.addWidget(control, row, 1);
    return label;
}

ZeltXPButton* makeButton(QWidget& window, const char* name, const QString& caption)
{
    auto* button = new ZeltXPButton(&window);
    button->setObjectName(QString::fromLatin1(name));
    button->setCaption(caption);
    button->setMinimumSize(100, 29);
    button->setAutoDefault(false);  // Enter presses the window's default button only
    return button;
}
