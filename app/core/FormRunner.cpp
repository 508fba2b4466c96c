/*
 * Keeps the registry of window factories by class name and the single runner through which windows
 * are shown. registerForm fills the registry during static start-up. createForm builds a window
 * from it and names the window after its class. ShowForm combines the two and runs the window
 * through formRunner(), which tests swap for a ScriptedFormRunner.
 */
#include "core/FormRunner.h"

#include "core/Diagnostics.h"

#include <map>

namespace {
struct Registered {
    FormFactory factory;
    FormKind kind;
};

std::map<QString, Registered>& factories()
{
    // A function-local static, so registrations made from other files' static initializers find
    // the map built, whatever the order of initialization.
    static std::map<QString, Registered> registry;
    return registry;
}

std::unique_ptr<FormRunner>& currentRunner()
{
    static std::unique_ptr<FormRunner> runner = std::make_unique<ExecFormRunner>();
    return runner;
}
}  // namespace

void registerForm(const QString& className, FormFactory factory, FormKind kind)
{
    const auto [entry, added] = factories().try_emplace(className, Registered{factory, kind});
    if (added || kind == FormKind::StandIn)
        return;
    if (entry->second.kind == FormKind::Real)
        qFatal("window class registered twice: %s", qPrintable(className));
    entry->second = Registered{std::move(factory), kind};
}

std::unique_ptr<QDialog> createForm(const QString& className)
{
    const auto found = factories().find(className);
    if (found == factories().end())
        return nullptr;
    std::unique_ptr<QDialog> form = found->second.factory();
    form->setObjectName(className);
    return form;
}

int ScriptedFormRunner::run(QDialog& form)
{
    shown << form.objectName();
    if (onShow)
        onShow(form);
    else
        form.reject();
    // This is the result the handler left through accept() or reject(); with no handler it is
    // QDialog::Rejected.
    return form.result();
}

FormRunner& formRunner() { return *currentRunner(); }

void setFormRunner(std::unique_ptr<FormRunner> runner) { currentRunner() = std::move(runner); }

ScopedScriptedForms::ScopedScriptedForms()
{
    auto runner = std::make_unique<ScriptedFormRunner>();
    m_runner = runner.get();
    // The previous runner lives in this object, so nested scopes restore their runners in reverse
    // order.
    m_previous = std::move(currentRunner());
    currentRunner() = std::move(runner);
}

ScopedScriptedForms::~ScopedScriptedForms() { currentRunner() = std::move(m_previous); }

void ShowForm(const QString& className)
{
    runReported(basGeneral, "ShowForm", [&] {
        std::unique_ptr<QDialog> form = createForm(className);
        if (!form)
            throw AppError::about(ErrorNumber::CannotCreateObject, className);
        formRunner().run(*form);
    });
}
