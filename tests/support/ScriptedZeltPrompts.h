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

    void queueAnswer(int result) { m_answers.push_back(result); }
    const QStringList& shownPrompts() const { return m_shown; }

private:
    std::deque<int> m_answers;
    QStringList m_shown;
};

} // namespace zw
