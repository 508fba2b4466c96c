// basGeneral: text helpers for building SQL and labels.
#include "core/basGeneral.h"

#include "core/Diagnostics.h"

QString Pad(const QString& text)
{
    // Doubles apostrophes for a quoted SQL literal: l'una becomes l''una.
    return runReported(basGeneral, "Pad", [&] { return StringReplace(text, QStringLiteral("'"), QStringLiteral("''")); });
}

QString PutTicksIn(QString& list)
{
    return runReported(basGeneral, "PutTicksIn", [&] {
        // Example: a,b, c goes to a, b,  c, then a, b, c, then a', 'b', 'c, and finally 'a', 'b',
        // 'c'; the argument is overwritten too.
        QString quoted = StringReplace(list, QStringLiteral(","), QStringLiteral(", "));
        quoted = StringReplace(quoted, QStringLiteral("  "), QStringLiteral(" "));
        quoted = StringReplace(quoted, QStringLiteral(", "), QStringLiteral("', '"));
        list = QLatin1Char('\'') + quoted + QLatin1Char('\'');
        return list;
    });
}

QString StringReplace(const QString& source, const QString& find, const QString& replacement)
{
    return runReported(basGeneral, "StringReplace", [&] {
        QString s = source;
        if (find.isEmpty())
            return s;
        // Matching ignores case, and the search resumes after the inserted text, so replacing '
        // with '' ends.
        qsizetype p = s.indexOf(find, 0, Qt::CaseInsensitive);
        while (p >= 0) {
            s = s.left(p) + replacement + s.mid(p + find.size());
            p = s.indexOf(find, p + replacement.size(), Qt::CaseInsensitive);
        }
        return s;
    });
}

QString Punto(const QVariant& value)
{
    // Every comma becomes a point: 3,5 gives 3.5.
    return runReported(basGeneral, "Punto", [&] { return value.toString().replace(QLatin1Char(','), QLatin1Char('.')); });
}

QString PutSpacesInLabels(const QString& name)
{
    return runReported(basGeneral, "PutSpacesInLabels", [&] {
        // Capitals are the codes 65 to 96 of the code page: A to Z and the six signs after Z.
        const auto isCapital = [](QChar c) { return c.unicode() >= 65 && c.unicode() <= 96; };
        QString spaced;
        for (qsizetype i = 0; i < name.size(); ++i) {
            // A space goes only before a capital that follows a non-capital: NomeCliente gives
            // Nome Cliente, and IDCliente stays whole.
            if (i > 0 && isCapital(name[i]) && !isCapital(name[i - 1]))
                spaced += QLatin1Char(' ');
            spaced += name[i];
        }
        return spaced;
    });
}
