#pragma once
// ISO 20022 bank-to-customer messages: camt.053 statements, camt.052
// account reports and camt.054 notifications, one movement per entry (Ntry).
// Read with a stream reader that refuses DTDs, so no entity is expanded.
#include "import/ReadContext.h"
#include "import/Statement.h"

#include <QByteArrayView>

StatementFile readCamt(QByteArrayView bytes, ReadContext& context);
