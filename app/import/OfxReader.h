#pragma once
// OFX bank and credit-card statements, 1.x (SGML: elements without end tags)
// and 2.x (XML), read by one tolerant tokenizer: a tag followed by text is a
// value, a tag followed by another tag opens an aggregate.
#include "import/ReadContext.h"
#include "import/Statement.h"

#include <QByteArrayView>

StatementFile readOfx(QByteArrayView bytes, ReadContext& context);
