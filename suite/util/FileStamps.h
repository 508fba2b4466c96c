#pragma once

#include <QString>

#include <optional>

// The creation time of a file as texts in local time, and setting a file's
// times from such texts: date "dd/mm/yyyy", time "hh:mm:ss.mmm". Both need
// the file to open for reading and writing. This platform keeps the birth
// time where the file system records one (the time of last change stands in
// for it elsewhere) and cannot set it: setting changes the access and
// change times.
namespace zw::util {

struct StampTexts {
    QString date;
    QString time;
};

std::optional<StampTexts> readCreationStamp(const QString& fileName);
bool writeFileStamp(const QString& fileName, const QString& date, const QString& time);

} // namespace zw::util
