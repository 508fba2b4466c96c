#pragma once
// Qt's own texts (file dialog, input boxes, message-box buttons, print
// preview) in the user's language, from the translations the system's Qt
// carries. Installed for the object's lifetime.
#include <QTranslator>

#include <memory>
#include <vector>

class QtTranslations {
public:
    QtTranslations();  // the default locale's translations; none when missing
    ~QtTranslations();
    QtTranslations(const QtTranslations&) = delete;
    QtTranslations& operator=(const QtTranslations&) = delete;

private:
    std::vector<std::unique_ptr<QTranslator>> m_installed;
};
