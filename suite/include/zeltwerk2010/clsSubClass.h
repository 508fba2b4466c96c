#pragma once

#include <zeltwerk2010/Export.h>

#include <QObject>
#include <QVariant>

#include <memory>

// Intercepts the messages of the process's windows and installs hooks, and
// raises them as signals. Each subclassed window chooses the messages it
// wants before the window's own handling, after it, or both; a client
// connected directly may set bHandled (skipping the window's own handling),
// lReturn and lParamUser through the reference parameters.
class ZW_EXPORT clsSubClass : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool UseAllProc READ UseAllProc WRITE setUseAllProc)

public:
    explicit clsSubClass(QObject* parent = nullptr);
    ~clsSubClass() override;

    // The menu window being created when a WH_CALLWNDPROC hook call shows one; else 0.
    Q_INVOKABLE qintptr IsHookMenu(int nCode, qintptr lParam) const;
    bool UseAllProc() const;
    void setUseAllProc(bool value);
    // When: 1 before, 2 after, 3 both. Messages: one number or a list; -1 means all.
    Q_INVOKABLE void AddMsg(qintptr lng_hWnd, int When, const QVariant& Messages);
    Q_INVOKABLE void DelMsg(qintptr lng_hWnd, int When, const QVariant& Messages);
    Q_INVOKABLE void StartHookMenu();
    Q_INVOKABLE bool Hook(int HookType, int When = 2);
    // vType 0: hWnd_Hook_ID is a subclassed window; 1: a hook type.
    Q_INVOKABLE void lParamUser(qintptr hWnd_Hook_ID, int vType, qint32 newValue);
    Q_INVOKABLE bool Start(qintptr lngHwnd);
    Q_INVOKABLE void UnHook(int HookType);
    Q_INVOKABLE void UnSubclass(qintptr lngHwnd);
    Q_INVOKABLE void UnSubclassAll();
    Q_INVOKABLE void StartTimer(qintptr hwnd, int EventID, int Elapse);
    Q_INVOKABLE void StopTimer(qintptr hwnd, int EventID);
    Q_INVOKABLE void AttachBeforeMessages(const QVariant& Messages);
    Q_INVOKABLE void AttachAfterMessages(const QVariant& Messages);
    Q_INVOKABLE qintptr IsHookMenuAvailable(int nCode, qintptr lParam) const;
    Q_INVOKABLE qintptr CallOrigWndProc(qintptr lng_hWnd, qint32 uMsg, qintptr wParam, qintptr lParam);

signals:
    void AllWinProc(bool& bBefore, bool& bHandled, qintptr& lReturn, qintptr& lhWnd, qint32& uMsg, qintptr& wParam,
                    qintptr& lParam, qint32& lParamUser);
    void WinProc(bool& bBefore, bool& bHandled, qintptr& lReturn, qintptr& lhWnd, qint32& uMsg, qintptr& wParam,
                 qintptr& lParam, qint32& lParamUser);
    void HookProc(bool& bBefore, bool& bHandled, qintptr& lReturn, qint32& nCode, qintptr& wParam, qintptr& lParam,
                  qint32& lHookType, qint32& lParamUser);
    void MouseProc(qintptr& lhWnd, qint32& uMsg, qint32& Button, qint32& X, qint32& Y, qintptr& wParam,
                   qintptr& lParam);
    void TimerProc(qintptr& lhWnd, qintptr& wParam, qintptr& lParam);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
