/*
 * Keeps one replaceable prompt service for the process, in a static shared pointer created on
 * first use. prompts() returns it, and installPromptService swaps it out, with null restoring the
 * Qt service. The Qt service shows real dialogs. The scripted service records each prompt text and
 * replies from its queued answers. Both fall back to No or OK when nothing can answer.
 */
#include <zeltwerk2010/ZeltPrompt.h>

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace zw {
namespace {

// Without a running QApplication nobody can answer: questions get No, messages OK.
class QtPromptService : public PromptService {
public:
    int messageBox(const QString& prompt, int style, const QString& title) override
    {
        // The low three style bits choose the buttons, and bits 0x70 choose the icon.
        const bool yesNo = (style & 7) == PromptYesNo;
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return yesNo ? PromptResultNo : PromptResultOk;
        QMessageBox box(iconFor(style), title, prompt, yesNo ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok);
        const int pressed = box.exec();
        // An OK box always reports OK, however it was closed.
        if (!yesNo)
            return PromptResultOk;
        return pressed == QMessageBox::Yes ? PromptResultYes : PromptResultNo;
    }

    QString chooseFolder(const QString& title, QWidget* owner) override
    {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return {};
        return QFileDialog::getExistingDirectory(owner, title, QString(), QFileDialog::ShowDirsOnly);
    }

private:
    static QMessageBox::Icon iconFor(int style)
    {
        switch (style & 0x70) {
        case PromptCritical: return QMessageBox::Critical;
        case PromptQuestion: return QMessageBox::Question;
        case PromptExclamation: return QMessageBox::Warning;
        case PromptInformation: return QMessageBox::Information;
        default: return QMessageBox::NoIcon;
        }
    }
};

std::shared_ptr<PromptService>& currentService()
{
    static std::shared_ptr<PromptService> service = std::make_shared<QtPromptService>();
    return service;
}

} // namespace

int ScriptedPromptService::messageBox(const QString& prompt, int style, const QString&)
{
    m_shown.append(prompt);
    // An exhausted queue answers as if no GUI were running.
    if (m_answers.empty())
        return (style & 7) == PromptYesNo ? PromptResultNo : PromptResultOk;
    const int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

QString PromptService::chooseFolder(const QString&, QWidget*)
{
    return {};
}

QString ScriptedPromptService::chooseFolder(const QString& title, QWidget*)
{
    m_shown.append(title);
    if (m_folders.empty())
        return {};
    QString folder = m_folders.front();
    m_folders.pop_front();
    return folder;
}

PromptService& prompts()
{
    return *currentService();
}

void installPromptService(std::shared_ptr<PromptService> service)
{
    // Null restores a fresh Qt service, so prompts() never dereferences an empty pointer.
    currentService() = service ? std::move(service) : std::make_shared<QtPromptService>();
}

} // namespace zw
