#pragma once
// Windows are created by class name and shown modally through one runner.
// Each window class registers a factory under its name; tests replace the
// runner to fill a window and press its buttons instead of waiting on exec().
#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

using FormFactory = std::function<std::unique_ptr<QDialog>()>;

// A stand-in opens in place of a window whose class is not there yet; the
// real class replaces it whatever the order of registration.
enum class FormKind { Real, StandIn };

// Registers a window class; used through a static FormRegistration in the
// window's own source file. Two real classes under one name are a fault.
void registerForm(const QString& className, FormFactory factory, FormKind kind = FormKind::Real);
std::unique_ptr<QDialog> createForm(const QString& className);  // null when unknown

struct FormRegistration {
    FormRegistration(const char* className, FormFactory factory, FormKind kind = FormKind::Real)
    {
        registerForm(QString::fromLatin1(className), std::move(factory), kind);
    }
};

class FormRunner {
public:
    virtual ~FormRunner() = default;
    virtual int run(QDialog& form) = 0;  // shows the window modally; its result
};

class ExecFormRunner : public FormRunner {
public:
    int run(QDialog& form) override { return form.exec(); }
};

// Test runner: records every window shown and hands it to a handler, which
// drives it (fills controls, clicks buttons). Without a handler the window is
// rejected at once.
class ScriptedFormRunner : public FormRunner {
public:
    std::function<void(QDialog&)> onShow;
    QStringList shown;  // class names, in order
    int run(QDialog& form) override;
};

FormRunner& formRunner();
void setFormRunner(std::unique_ptr<FormRunner> runner);

// Installs a scripted runner for the scope and restores the previous one.
class ScopedScriptedForms {
public:
    ScopedScriptedForms();
    ~ScopedScriptedForms();
    ScopedScriptedForms(const ScopedScriptedForms&) = delete;
    ScopedScriptedForms& operator=(const ScopedScriptedForms&) = delete;
    ScriptedFormRunner* operator->() { return m_runner; }

private:
    ScriptedFormRunner* m_runner;
    std::unique_ptr<FormRunner> m_previous;
};

// Creates a new window of the class named and shows it modally; an unknown
// name is a reported failure.
void ShowForm(const QString& className);
