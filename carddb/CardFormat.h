#pragma once

#include "carddb/Schema.h"

#include <QString>

// The identifiers written into CTRL.ID, which tell the format version of a
// card database.
namespace carddb {

// What the designer writes: one identifier for Access97 cards, another for
// every other kind; both agree in their first 13 characters.
QString DesignerFormatId(DatabaseKind kind);
// An identifier of the current format (its first 13 characters match).
bool IsCurrentFormatId(const QString& id);
// One of the two identifiers of the earlier format, compared whole. Cards of
// that format keep the serial in "cardnum", have no QVX_MODTM and QVX_FLAGS,
// keep the barcode text size in "barcodecpi" and carry no password.
bool IsEarlierFormatId(const QString& id);
QString EarlierFormatId();   // the first of the two, for tests and converters

} // namespace carddb
