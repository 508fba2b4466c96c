#pragma once

#include <zeltwerk2010/Export.h>

#include <QObject>

#include <memory>

// Shows an image of an image list under the mouse cursor during a drag.
// With an Owner (an object with "Parent" and "hwnd", or a widget) the image
// is placed relative to the owner's parent window.
class ZW_EXPORT clsDragDrop : public QObject {
    Q_OBJECT
    Q_PROPERTY(qintptr hImagelist READ hImagelist WRITE sethImagelist)
    Q_PROPERTY(QObject* Owner READ Owner WRITE setOwner)

public:
    explicit clsDragDrop(QObject* parent = nullptr);
    ~clsDragDrop() override;

    qintptr hImagelist() const;
    void sethImagelist(qintptr value);
    QObject* Owner() const;
    void setOwner(QObject* value);

    Q_INVOKABLE void StartDrag(int iImageIndex, int xOffset = 0, int yOffset = 0);
    // Moves the image to the cursor; call it on every mouse move of the drag.
    Q_INVOKABLE void DragDrop();
    Q_INVOKABLE void CompleteDrag();
    Q_INVOKABLE void HideDragImage(bool bState);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
