#pragma once

#include "carddb/CardBuilder.h"
#include "carddb/Schema.h"

// The card the saving processes of the tests write: a Name field, one photo
// and a signature.
inline carddb::CardBuilder SavingCard()
{
    carddb::CardBuilder card;
    card.userField(QStringLiteral("Name"), 1, 1, 20, 5);
    card.photo(QLatin1Char('a'), QStringLiteral("Face"), 30, 1, 20, 25);
    carddb::ObjectRow sign;
    sign.fieldType = carddb::StoredCode(carddb::FieldType::Signature);
    card.object(sign);
    return card;
}
