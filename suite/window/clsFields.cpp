/*
 * Makes the field names in a list unique. InitCount sizes the list for indices 0 to I. Each
 * FieldName call stores the name at its index, adding a count suffix when an earlier index already
 * holds the same name.
 */
#include <zeltwerk2010/clsFields.h>

#include <limits>
#include <vector>

struct clsFields::Private {
    std::vector<QString> names;
    std::vector<qint16> repeats; // how often the name at the same index was repeated
};

clsFields::clsFields(QObject* parent) : QObject(parent), d(std::make_unique<Private>()) {}

clsFields::~clsFields() = default;

void clsFields::InitCount(short I)
{
    const std::size_t size = I < 0 ? 0 : std::size_t(I) + 1;
    d->names.assign(size, QString());
    d->repeats.assign(size, 0);
}

QString clsFields::FieldName(const QString& s, int I)
{
    if (I < 0 || std::size_t(I) >= d->names.size())
        return s;
    QString name = s;
    if (I > 0) {
        // Only the first earlier match counts, and the counter lives at that index. With "Nome" at
        // 0, a "Nome" at 2 becomes "Nome(1)" and a later "Nome" at 3 becomes "Nome(2)".
        for (int j = 0; j < I; ++j) {
            if (d->names[std::size_t(j)] == s) {
                qint16& repeat = d->repeats[std::size_t(j)];
                if (repeat < std::numeric_limits<qint16>::max())
                    ++repeat;
                name = s + QLatin1Char('(') + QString::number(repeat) + QLatin1Char(')');
                break;
            }
        }
    }
    d->names[std::size_t(I)] = name;
    // The name just stored starts its own repeat count at zero.
    d->repeats[std::size_t(I)] = 0;
    return name;
}
