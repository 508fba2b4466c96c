/*
 * Builds the error clients see; its what() text is the description.
 */
#include <zeltwerk2010/ZeltError.h>

ZeltError::ZeltError(qint32 number, QString source, QString description)
    : std::runtime_error(description.toStdString()),
      m_number(number),
      m_source(std::move(source)),
      m_description(std::move(description))
{
}
