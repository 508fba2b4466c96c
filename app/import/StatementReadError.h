#pragma once
// Why a statement file, or one row of it, could not be read.
#include <QString>

struct StatementReadError {
    QString message;  // one clear Italian message naming the file (and the line where it helps)
    int line = 0;     // 1-based line, record or entry; 0 when no one line is at fault
};
