#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

// The PNG properties an image object keeps for its next PNG: standard and
// custom texts, modification time, background colour and filter choice.
class PngPropertyStore {
public:
    struct CustomText {
        QString keyword;
        QString text;
    };

    PngPropertyStore();

    bool set(int propertyId, const QVariant& value, const QString& keyword);
    QVariant get(int propertyId, const QString& keyword) const;
    bool clear(int propertyId, const QString& keyword);

    bool isSet(int propertyId) const { return (m_flags & propertyId) != 0; }
    // Standard text of a property bit (Title to Comment) and its keyword.
    const QString& text(int propertyId) const;
    static QString standardKeyword(int propertyId);
    const std::vector<CustomText>& customTexts() const { return m_custom; }
    const QDateTime& modified() const { return m_modified; }
    quint32 background() const { return m_background; }
    int filter() const { return m_filter; }

    // Text as stored: at most 32700 characters, LF line ends, empty when it
    // holds other control characters than tab and LF.
    static QString cleanText(const QString& text);
    // Keyword as stored: at most 79 Latin-1 printable characters, single
    // spaces; empty when invalid.
    static QString cleanKeyword(const QString& keyword);

private:
    // Resolves Miscellaneous with a standard keyword to that property; 0 when invalid.
    int resolve(int propertyId, const QString& keyword, QString& cleanedKeyword) const;
    int findCustom(const QString& keyword) const;

    QStringList m_texts; // entries 0-9: standard texts by log2 of their bit
    std::vector<CustomText> m_custom;
    QDateTime m_modified;
    int m_flags = 0;
    quint32 m_background = 0;
    int m_filter = 0;
};
