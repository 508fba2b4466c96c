#pragma once

#include <zeltwerk2010/IXPFiles.h>
#include <zeltwerk2010/LateBound.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

// A temporary folder to build trees in and a registry of its own, so tests
// never touch the user's registry files.
class FilesFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        ASSERT_TRUE(m_registry.isValid());
        qputenv("ZW_REGISTRY_ROOT", QFile::encodeName(m_registry.path()));
    }
    void TearDown() override { qunsetenv("ZW_REGISTRY_ROOT"); }

    // The tree's folder with a trailing "/".
    QString root() const { return m_root.path() + QLatin1Char('/'); }
    QString registryFolder() const { return m_registry.path(); }

    QString makeFolder(const QString& relative) const
    {
        EXPECT_TRUE(QDir().mkpath(root() + relative));
        return root() + relative;
    }

    QString makeFile(const QString& relative, const QByteArray& content = QByteArray()) const
    {
        QFile file(root() + relative);
        QDir().mkpath(QFileInfo(file).absolutePath());
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << relative.toStdString();
        file.write(content);
        return root() + relative;
    }

    // A call by name, as a script host makes it; arguments as the member left them.
    QVariant callByName(const QString& member, QVariantList& arguments)
    {
        return zw::latebound::call(&ixp, member, arguments);
    }
    QVariant callByName(const QString& member, QVariantList&& arguments) { return callByName(member, arguments); }

    IXPFiles ixp;

private:
    QTemporaryDir m_root;
    QTemporaryDir m_registry;
};
