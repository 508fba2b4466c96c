#pragma once
// SWIFT MT940 customer statements, with or without the {1:...}{4:...-}
// envelope; several statements (:20: ... :62F:) per file.
#include "import/ReadContext.h"
#include "import/Statement.h"

#include <QByteArrayView>

StatementFile readMt940(QByteArrayView bytes, ReadContext& context);
