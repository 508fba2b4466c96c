#pragma once

#include <zeltwerk2010/StdPicture.h>

#include "platform/windowsystem/Window.h"

#include <QObject>

#include <vector>

// Shapes a form to a picture: every pixel of the key colour is cut away.
// The shape stays until RemoveShape or the end of this object; the form
// object is a widget or has "hwnd" (and, when it has one, gets "Picture").
class clsSkinForm : public QObject {
    Q_OBJECT

public:
    explicit clsSkinForm(QObject* parent = nullptr);
    ~clsSkinForm() override;

    Q_INVOKABLE void CreateFormPicture(const zw::StdPicture& picture, QObject* form, quint8 R, quint8 G, quint8 B);
    // Gives every shaped window its whole area back.
    Q_INVOKABLE void RemoveShape();

private:
    zw::win::HRGN m_region = 0;
    std::vector<zw::win::HWND> m_windows;
};
