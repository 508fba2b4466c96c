/*
 * Installs Qt's own translation catalogues for the default locale and keeps each one that loaded
 * and installed, so the destructor can remove them again.
 */
#include "shell/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

QtTranslations::QtTranslations()
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* catalogue : {"qtbase", "qt"}) {
        auto translator = std::make_unique<QTranslator>();
        // A catalogue that fails either to load or to install is dropped together with its
        // translator, so m_installed holds only translators actually installed.
        if (translator->load(QLocale(), QString::fromLatin1(catalogue), QStringLiteral("_"), folder)
            && QCoreApplication::installTranslator(translator.get()))
            m_installed.push_back(std::move(translator));
    }
}

QtTranslations::~QtTranslations()
{
    for (const auto& translator : m_installed)
        QCoreApplication::removeTranslator(translator.get());
}
