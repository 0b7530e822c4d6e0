#pragma once

#include "carddb/CardRows.h"
#include "carddb/Schema.h"
#include "platform/core/Result.h"

#include <deque>

namespace carddb {

// Writes a card design from code into a card.mdb: CTRL, OBJECTS (in the order
// added, ZORDER numbered from 1), CARDSIZE and an empty CONTENTS with one
// USERINFO column for the date and one per user data field, and the unique
// index SORTED on QVX_SERIAL. Used by the tests and by the default card.
//
// Rows added through the helpers carry the NAME/DESC the designer writes for
// their kind; user data fields are numbered FIELDINDEX 2, 3, … in the order
// they are added.
class CardBuilder {
public:
    explicit CardBuilder(DatabaseKind kind = DatabaseKind::Access97);

    CardBuilder& header(const HeaderRow& header);
    CardBuilder& cardSize(double widthMm, double heightMm);

    // Adds a row as given (ZORDER is renumbered on write).
    CardBuilder& object(const ObjectRow& row);

    // Shorthand for the common kinds; each returns the row for more settings
    // (the reference stays valid while the builder lives).
    ObjectRow& label(const QString& text, double x, double y, double w, double h);
    ObjectRow& userField(const QString& caption, double x, double y, double w, double h);
    ObjectRow& date(double x, double y, double w, double h);
    ObjectRow& serial(int digits, double x, double y, double w, double h);
    ObjectRow& photo(QChar sourceLetter, const QString& caption, double x, double y, double w, double h);
    ObjectRow& barcode(int barType, double barIndex, double x, double y, double w, double h);

    int userFieldCount() const;

    // Creates the file (and its directory) when it does not exist; otherwise
    // replaces CTRL, OBJECTS and CARDSIZE and creates CONTENTS only when the
    // database has none (an existing one keeps its records and gets the
    // USERINFO columns it lacks). One transaction: a failure leaves an existing
    // file as it was and removes a file it made. Refuses, before touching the
    // file, the file kinds (dBASE, Paradox, FoxPro) and any value longer than
    // its Text column. Booleans are written -1/0; DBFORMAT defaults to the
    // kind's name.
    platform::Status write(const QString& path) const;

    const std::deque<ObjectRow>& objects() const { return m_objects; }

private:
    ObjectRow& add(FieldType fieldType);
    DatabaseKind m_kind;
    HeaderRow m_header;
    CardSizeRow m_size{85.6, 54.0};
    std::deque<ObjectRow> m_objects;   // deque: references from the helpers stay valid
};

} // namespace carddb
