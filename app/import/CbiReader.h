#pragma once
// CBI "Rendicontazione movimenti" flows of Italian corporate banking: fixed
// 120-character records RH, 61 (opening balance and account), 62 (one
// movement), 63 (more text for it), 64 (closing balance), 65, EF.
#include "import/ReadContext.h"
#include "import/Statement.h"

#include <QByteArrayView>

StatementFile readCbi(QByteArrayView bytes, ReadContext& context);
