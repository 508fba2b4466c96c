/*
 * Every prompt goes through the one service that promptService returns, held in a function-local
 * static that starts as the Qt implementation and is swapped by setPromptService or, for a scope,
 * by ScopedScriptedPrompts. The Qt implementation splits the style code into an icon and a button
 * set and shows modal dialogs over the active window. The scripted implementation first appends
 * each call to its prompt record, then takes the oldest queued answer through next(). When the
 * queue is empty or the answer has the wrong type, it gives a fixed reply.
 */
#include "core/PromptService.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {
// Created on first use. Assigning a new pointer destroys the service it held.
std::unique_ptr<PromptService>& currentService()
{
    static std::unique_ptr<PromptService> service = std::make_unique<QtPromptService>();
    return service;
}

QMessageBox::Icon iconOf(int style)
{
    // The icon bits and the button bits are tested apart: style 52 (Exclamation plus YesNo) gives
    // 52 & 0x70 = 48, the warning icon, and 52 & 0x0F = 4, a yes/no box.
    switch (style & 0x70) {
    case MsgBoxStyle::Critical: return QMessageBox::Critical;
    case 32: return QMessageBox::Question;
    case MsgBoxStyle::Exclamation: return QMessageBox::Warning;
    case MsgBoxStyle::Information: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

bool isYesNo(int style) { return (style & 0x0F) == MsgBoxStyle::YesNo; }

// "Excel|*.xlsx|CSV|*.csv" becomes "Excel (*.xlsx);;CSV (*.csv)".
QString qtFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        entries << QStringLiteral("%1 (%2)").arg(parts[i], parts[i + 1]);
    return entries.join(QStringLiteral(";;"));
}
}  // namespace

PromptService& promptService() { return *currentService(); }

void setPromptService(std::unique_ptr<PromptService> service) { currentService() = std::move(service); }

int QtPromptService::messageBox(const QString& prompt, int style, const QString& title)
{
    QMessageBox box(iconOf(style), title, prompt, QMessageBox::NoButton, QApplication::activeWindow());
    if (isYesNo(style)) {
        box.addButton(QStringLiteral("&Sì"), QMessageBox::YesRole);
        QPushButton* no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
        // Pressing Escape counts as the No button, so the box returns No when dismissed that way.
        box.setEscapeButton(no);
        box.exec();
        return box.clickedButton() == no ? MsgBoxResult::No : MsgBoxResult::Yes;
    }
    // Every style that is not a question gets one OK button and returns Ok whatever the user does.
    box.addButton(QMessageBox::Ok);
    box.exec();
    return MsgBoxResult::Ok;
}

QString QtPromptService::inputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    bool ok = false;
    // ok stays false when the dialog is cancelled, and a null string is returned then.
    const QString text = QInputDialog::getText(QApplication::activeWindow(), title, prompt, QLineEdit::Normal, defaultText, &ok);
    return ok ? text : QString();
}

QString QtPromptService::saveFileName(const QString& title, const QString& filter, const QString& initialName)
{
    // The caller puts its own overwrite question, after completing the name.
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), title, initialName, qtFilter(filter), nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

QString QtPromptService::openFileName(const QString& title, const QString& filter, const QString& folder)
{
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), title, folder, qtFilter(filter));
}

QStringList ScriptedPromptService::messages() const
{
    QStringList texts;
    for (const Prompt& p : m_prompts)
        if (p.kind == Kind::MessageBox)
            texts << p.text;
    return texts;
}

// Drops both the record and any answers still queued, so none of them carries over to later
// prompts.
void ScriptedPromptService::clear()
{
    m_prompts.clear();
    m_script.clear();
}

std::variant<int, QString, std::monostate> ScriptedPromptService::next()
{
    if (m_script.empty())
        return std::monostate{};
    Answer a = m_script.front();
    m_script.pop_front();
    if (const int* button = std::get_if<int>(&a))
        return *button;
    return std::get<QString>(a);
}

int ScriptedPromptService::messageBox(const QString& prompt, int style, const QString& title)
{
    // The prompt is recorded before the answer is taken, so it shows in prompts() even when it
    // gets the fallback reply.
    m_prompts.push_back({Kind::MessageBox, prompt, style, title, {}});
    const auto a = next();
    // A text answer at the head of the queue is consumed here but not used. The box then replies
    // as if unscripted: No for a yes/no style, Ok otherwise.
    if (const int* button = std::get_if<int>(&a))
        return *button;
    return isYesNo(style) ? MsgBoxResult::No : MsgBoxResult::Ok;
}

QString ScriptedPromptService::inputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    m_prompts.push_back({Kind::InputBox, prompt, 0, title, defaultText});
    const auto a = next();
    // A button answer is consumed the same way, and the box returns an empty string, as if
    // cancelled.
    if (const QString* text = std::get_if<QString>(&a))
        return *text;
    return {};
}

QString ScriptedPromptService::fileName(Kind kind, const QString& title, const QString& filter, const QString& start)
{
    m_prompts.push_back({kind, title, 0, filter, start});
    const auto a = next();
    if (const QString* text = std::get_if<QString>(&a))
        return *text;
    return {};
}

QString ScriptedPromptService::saveFileName(const QString& title, const QString& filter, const QString& initialName)
{
    return fileName(Kind::SaveFile, title, filter, initialName);
}

QString ScriptedPromptService::openFileName(const QString& title, const QString& filter, const QString& folder)
{
    return fileName(Kind::OpenFile, title, filter, folder);
}

ScopedScriptedPrompts::ScopedScriptedPrompts()
{
    // The raw pointer is taken before the unique_ptr is moved away, since after the move service
    // holds nothing.
    auto service = std::make_unique<ScriptedPromptService>();
    m_service = service.get();
    m_previous = std::move(currentService());
    currentService() = std::move(service);
}

// Reinstalling the previous service destroys the scripted one, so anything reached through this
// object is gone after the scope ends.
ScopedScriptedPrompts::~ScopedScriptedPrompts() { currentService() = std::move(m_previous); }
