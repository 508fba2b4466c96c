#pragma once

#include <zeltwerk2010/Export.h>

#include <QObject>
#include <QString>

#include <memory>

// A tooltip attached to a window of the client: it appears when the mouse
// rests over the window and goes when the mouse leaves or a delay passes.
class ZW_EXPORT clsToolTip : public QObject {
    Q_OBJECT
    Q_PROPERTY(short Index READ Index WRITE setIndex)

public:
    enum TTStyle { TTStandardIfActive = 0, TTBalloonIfActive = 64, TTStandardAlways = 1, TTBalloonAlways = 65, TTNone = -1 };
    Q_ENUM(TTStyle)
    enum TTIcon { TTIconNone = 0, TTIconInfo = 1, TTIconWarning = 2, TTIconError = 3 };
    Q_ENUM(TTIcon)

    explicit clsToolTip(QObject* parent = nullptr);
    ~clsToolTip() override;

    short Index() const;
    void setIndex(short value);

    // The tooltip window, 0 when the style or icon is not one of the above or
    // pHwnd is not a window. "|" in Text starts a new line. Negative colours
    // are system colours (the index with the high bit set).
    Q_INVOKABLE qintptr Create(qintptr pHwnd, const QString& Text, int lngFontSize = 8, int Style = TTStandardAlways,
                               bool Centered = false, int ttiIcon = TTIconNone, const QString& Title = QString(),
                               qint32 lngForeColor = -2147483630, qint32 lngBackColor = -2147483624,
                               int HoverTime = -1, int PopupTime = -1);
    Q_INVOKABLE void Destroy();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
