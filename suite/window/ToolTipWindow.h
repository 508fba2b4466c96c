#pragma once

#include <QFont>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace zw {

// What a tooltip shows and how it behaves.
struct ToolTipLook {
    QString title;
    QString text; // lines separated by "\r\n"
    int icon = 0; // 0 none, 1 information, 2 warning, 3 error
    QRgb foreground = 0;
    QRgb background = 0;
    bool balloon = false;
    bool always = true; // also while the owner's window is inactive
    bool centred = false;
    QFont font;
    int maxWidth = 0;
    int initialDelay = 0; // ms before it appears
    int popupDelay = 0;   // ms it stays
};

// The tooltip window: a frameless window of its own, standard or balloon
// shaped, watching the mouse over its owner.
class ToolTipWindow : public QWidget {
public:
    ToolTipWindow(QWidget* owner, ToolTipLook look);

    const ToolTipLook& look() const { return m_look; }
    void setTipFont(const QFont& font);
    const QStringList& lines() const { return m_lines; } // the text as laid out
    // Shows the tip for the mouse at `cursor` (screen coordinates).
    void popUp(QPoint cursor);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void layOut();
    QRect contentRect() const;
    int headerHeight() const;

    QPointer<QWidget> m_owner;
    ToolTipLook m_look;
    QStringList m_lines;
    QTimer m_hover;
    QTimer m_popup;
    int m_stemX = 0;
};

} // namespace zw
