#include "lists/controls/CellText.h"

#include <QLocale>

namespace {
bool digitsAt(const QString& text, std::initializer_list<int> positions)
{
    for (int p : positions)
        if (!text[p].isDigit())
            return false;
    return true;
}
}  // namespace

std::optional<QDateTime> storedDateTime(const QString& text)
{
    // A quick shape test first: the grid asks this of every text cell it draws.
    const qsizetype length = text.size();
    if (length != 10 && length != 19)
        return std::nullopt;
    if (text[4] != QLatin1Char('-') || text[7] != QLatin1Char('-') || !digitsAt(text, {0, 1, 2, 3, 5, 6, 8, 9}))
        return std::nullopt;
    const QDate date(text.mid(0, 4).toInt(), text.mid(5, 2).toInt(), text.mid(8, 2).toInt());
    if (!date.isValid())
        return std::nullopt;
    if (length == 10)
        return QDateTime(date, QTime(0, 0));
    if (text[10] != QLatin1Char(' ') || text[13] != QLatin1Char(':') || text[16] != QLatin1Char(':')
        || !digitsAt(text, {11, 12, 14, 15, 17, 18}))
        return std::nullopt;
    const QTime time(text.mid(11, 2).toInt(), text.mid(14, 2).toInt(), text.mid(17, 2).toInt());
    if (!time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

bool hasTimeOfDay(const QDateTime& moment) { return moment.time() != QTime(0, 0); }

QString cellDisplayText(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return QString();
    case QMetaType::LongLong:
    case QMetaType::Int:
        return QString::number(value.toLongLong());
    case QMetaType::Double: {
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        return locale.toString(value.toDouble(), 'g', 15);
    }
    case QMetaType::QString: {
        const QString text = value.toString();
        if (const auto moment = storedDateTime(text))
            return moment->toString(hasTimeOfDay(*moment) ? QStringLiteral("dd-MM-yyyy hh:mm:ss") : QStringLiteral("dd-MM-yyyy"));
        return text;
    }
    default:
        return value.toString();
    }
}
