#pragma once

#include <zeltwerk2010/ZeltPrompt.h>

#include <QStringList>
#include <deque>

namespace zw {

// Stand-in for the library's prompt service: answers from a script and
// records every prompt it was shown; unscripted questions answer No (or OK).
class ScriptedPromptService : public PromptService {
public:
    int messageBox(const QString& prompt, int style, const QString&) override
    {
        m_shown.append(prompt);
        if (m_answers.empty())
            return (style & 7) == PromptYesNo ? PromptResultNo : PromptResultOk;
        const int answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }

    // The next queued folder (empty, as a cancel, when none is queued); the title is recorded.
    QString chooseFolder(const QString& title, QWidget*) override
    {
        m_shown.append(title);
        if (m_folders.empty())
            return {};
        QString folder = m_folders.front();
        m_folders.pop_front();
        return folder;
    }

    void queueAnswer(int result) { m_answers.push_back(result); }
    void queueFolder(const QString& folder) { m_folders.push_back(folder); }
    const QStringList& shownPrompts() const { return m_shown; }

private:
    std::deque<int> m_answers;
    std::deque<QString> m_folders;
    QStringList m_shown;
};

} // namespace zw
