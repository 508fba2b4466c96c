#include "import/TabularMapping.h"

QString TabularMapping::headerSignature() const
{
    return {};
}

QString TabularMapping::toJson() const
{
    return {};
}

std::optional<TabularMapping> TabularMapping::fromJson(const QString&)
{
    return std::nullopt;
}
