/*
 * Maps database kinds to the CTRL.ID identifiers the designer writes, and sorts a stored
 * identifier into the earlier or the current format.
 */
#include "carddb/CardFormat.h"

namespace carddb {

namespace {
const QString EarlierA = QStringLiteral("Velkarion Card 1.0");
const QString EarlierB = QStringLiteral("Velkarion Card 1.1");
} // namespace

QString DesignerFormatId(DatabaseKind kind)
{
    return kind == DatabaseKind::Access97 ? QStringLiteral("Velkarion Card 2.0/97")
                                          : QStringLiteral("Velkarion Card 2.0");
}

bool IsCurrentFormatId(const QString& id)
{
    // The earlier identifiers share the same 13-character prefix ("Velkarion Car"), so they must
    // be excluded first or they would count as current.
    return !IsEarlierFormatId(id) && id.left(13) == DesignerFormatId(DatabaseKind::Access97).left(13);
}

bool IsEarlierFormatId(const QString& id) { return id == EarlierA || id == EarlierB; }

QString EarlierFormatId() { return EarlierA; }

} // namespace carddb
