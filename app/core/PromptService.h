#pragma once
// Every question the program puts to the user goes through one prompt
// service: message boxes with the classic style codes and results, the input
// box and the file-save dialog. The Qt implementation shows real dialogs; the
// scripted one records every prompt and answers from a script.
#include <QString>
#include <QStringList>

#include <deque>
#include <memory>
#include <variant>
#include <vector>

namespace MsgBoxStyle {
constexpr int OkOnly = 0;
constexpr int YesNo = 4;
constexpr int Critical = 16;
constexpr int Exclamation = 48;
constexpr int Information = 64;
}
namespace MsgBoxResult {
constexpr int Ok = 1;
constexpr int Yes = 6;
constexpr int No = 7;
}

class PromptService {
public:
    virtual ~PromptService() = default;
    virtual int messageBox(const QString& prompt, int style, const QString& title) = 0;
    // The typed text, empty when cancelled.
    virtual QString inputBox(const QString& prompt, const QString& title, const QString& defaultText) = 0;
    // The chosen path, empty when cancelled. filter: "Name|*.ext" pairs.
    virtual QString saveFileName(const QString& title, const QString& filter, const QString& initialName) = 0;
    // An existing file to read, starting in folder; empty when cancelled.
    virtual QString openFileName(const QString& title, const QString& filter, const QString& folder) = 0;
};

PromptService& promptService();
void setPromptService(std::unique_ptr<PromptService> service);

class QtPromptService : public PromptService {
public:
    int messageBox(const QString& prompt, int style, const QString& title) override;
    QString inputBox(const QString& prompt, const QString& title, const QString& defaultText) override;
    QString saveFileName(const QString& title, const QString& filter, const QString& initialName) override;
    QString openFileName(const QString& title, const QString& filter, const QString& folder) override;
};

// Test stand-in: records every prompt and answers from the script in order.
// An unscripted message box answers OK (No for a question); an unscripted
// input box or file dialog answers as if cancelled.
class ScriptedPromptService : public PromptService {
public:
    enum class Kind { MessageBox, InputBox, SaveFile, OpenFile };
    struct Prompt {
        Kind kind;
        QString text;   // prompt, or the dialog title for SaveFile and OpenFile
        int style = 0;
        QString title;  // title, or the filter for SaveFile and OpenFile
        QString defaultText;  // or the initial name, or the starting folder
    };

    void answer(int button) { m_script.emplace_back(button); }
    void answer(const QString& text) { m_script.emplace_back(text); }

    const std::vector<Prompt>& prompts() const { return m_prompts; }
    QStringList messages() const;  // texts of the message boxes shown
    void clear();

    int messageBox(const QString& prompt, int style, const QString& title) override;
    QString inputBox(const QString& prompt, const QString& title, const QString& defaultText) override;
    QString saveFileName(const QString& title, const QString& filter, const QString& initialName) override;
    QString openFileName(const QString& title, const QString& filter, const QString& folder) override;

private:
    using Answer = std::variant<int, QString>;
    std::vector<Prompt> m_prompts;
    std::deque<Answer> m_script;
    std::variant<int, QString, std::monostate> next();
    QString fileName(Kind kind, const QString& title, const QString& filter, const QString& start);
};

// Installs a scripted service for the scope and restores the previous one.
class ScopedScriptedPrompts {
public:
    ScopedScriptedPrompts();
    ~ScopedScriptedPrompts();
    ScopedScriptedPrompts(const ScopedScriptedPrompts&) = delete;
    ScopedScriptedPrompts& operator=(const ScopedScriptedPrompts&) = delete;
    ScriptedPromptService& operator*() { return *m_service; }
    ScriptedPromptService* operator->() { return m_service; }

private:
    ScriptedPromptService* m_service;
    std::unique_ptr<PromptService> m_previous;
};
