#pragma once

#include <zeltwerk2010/Export.h>

#include <QString>
#include <QStringList>
#include <deque>
#include <memory>

class QWidget;

// The library's prompt service: the few questions the library asks a user
// (for example before overwriting a file). A Qt message box answers them when
// a QApplication runs; tests install a scripted stand-in.
namespace zw {

// Classic message-box style codes and results.
enum PromptStyle { PromptOk = 0, PromptYesNo = 4, PromptCritical = 16, PromptQuestion = 32, PromptExclamation = 48, PromptInformation = 64 };
enum PromptResult { PromptResultOk = 1, PromptResultCancel = 2, PromptResultYes = 6, PromptResultNo = 7 };

class ZW_EXPORT PromptService {
public:
    virtual ~PromptService() = default;
    // Shows a message with the given style code; returns the pressed button's result code.
    virtual int messageBox(const QString& prompt, int style, const QString& title) = 0;
    // Lets the user pick an existing folder; empty when the user cancels
    // (a service that cannot show folders answers as a cancel).
    virtual QString chooseFolder(const QString& title, QWidget* owner);
};

// Answers from a script and records every prompt it was shown.
class ZW_EXPORT ScriptedPromptService : public PromptService {
public:
    int messageBox(const QString& prompt, int style, const QString& title) override;
    // The next queued folder (empty, as a cancel, when none is queued); the title is recorded.
    QString chooseFolder(const QString& title, QWidget* owner) override;

    void queueAnswer(int result) { m_answers.push_back(result); }
    void queueFolder(const QString& folder) { m_folders.push_back(folder); }
    const QStringList& shownPrompts() const { return m_shown; }

private:
    std::deque<int> m_answers;
    std::deque<QString> m_folders;
    QStringList m_shown;
};

// The service in use; a Qt implementation unless one was installed.
ZW_EXPORT PromptService& prompts();
// Installs a service (nullptr restores the Qt implementation).
ZW_EXPORT void installPromptService(std::shared_ptr<PromptService> service);

} // namespace zw
