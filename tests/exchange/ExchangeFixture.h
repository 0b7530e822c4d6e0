/*
 * A fixture that builds the card "Staff" and sets up its interface: the key field, whether the
 * interface is active, and photo import. It also provides helpers to write the import file in
 * <tmp>/UNIDATA, run one poll through UniversalInterface, and look up a record by its Staff No.
 * SetUp builds the card with the default Interface, and a test can call setInterface to change the
 * settings. poll and byKey share the card state s and load the card only on first use, so later
 * calls work on the same state.
 */
#pragma once

#include "tests/cardstore/CardFixture.h"

#include "cardstore/CardRegistry.h"
#include "cardstore/CardState.h"
#include "cardstore/RecordStore.h"
#include "exchange/InterfaceGrid.h"
#include "exchange/UniversalInterface.h"

#include <QDir>
#include <QFile>
#include <QImage>

// A card "Staff" with the fields Staff No, Team, Dept, Name+, Name and an
// invisible Note, one photo; its interface reads <home>/UNIDATA.
class ExchangeFixture : public CardFixture {
protected:
    // Default interface settings: the key is matched by the caption "staff no", the interface is
    // active, and photos are not imported.
    struct Interface {
        QString keyId = QStringLiteral("staff no");
        int active = 1;
        int photoImport = 0;
    };

    void SetUp() override { makeCard({}); }

    void makeCard(const Interface& face)
    {
        carddb::CardBuilder card;
        card.date(1, 1, 20, 5);
        for (const char* caption : {"Staff No", "Team", "Dept", "Name+", "Name"})
            card.userField(QString::fromLatin1(caption), 1, 7, 20, 5);
        // Note is the only invisible field; the photo is added after it.
        card.userField(QStringLiteral("Note"), 1, 7, 20, 5).visible = false;
        card.photo(QLatin1Char('a'), QStringLiteral("Face"), 30, 1, 20, 25);
        addCard(QStringLiteral("Staff"), card);
        setInterface(face);
    }

    void setInterface(const Interface& face)
    {
        const QString section = cardstore::CardRegistry::CardSection(QStringLiteral("Staff"));
        ASSERT_TRUE(registry().writeInt(section, QStringLiteral("Active"), face.active).ok());
        ASSERT_TRUE(registry().writeString(section, QStringLiteral("KeyID"), face.keyId).ok());
        ASSERT_TRUE(registry().writeInt(section, QStringLiteral("PhotoImport"), face.photoImport).ok());
        // Creates UNIDATA so that writeImport can create the import file.
        QDir().mkpath(unidata());
    }

    QString unidata() const { return tmp.dir() + QStringLiteral("/UNIDATA"); }
    QString importPath() const { return unidata() + QStringLiteral("/import.pid"); }
    // Opens in append mode, so each call adds to what is already in the file.
    void writeImport(const QByteArray& text) const
    {
        QFile f(importPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Append));
        f.write(text);
    }
    QByteArray importText() const
    {
        QFile f(importPath());
        // A missing file reads as an empty byte array.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Loads the card and runs one poll.
    exchange::PollResult poll()
    {
        if (!s.isStarted())
            load(s, QStringLiteral("Staff"));
        exchange::UniversalInterface face(s, env());
        return face.PollImportFile(grid);
    }

    // The record whose Staff No is key, with its values by caption.
    std::optional<cardstore::RecordRow> byKey(const QString& key)
    {
        if (!s.isStarted())
            load(s, QStringLiteral("Staff"));
        // Column 2 is Staff No (KeyCol). The result's value() is taken directly, so the lookup
        // itself is expected to succeed; an empty optional means no record has that key.
        return s.records->FindByKey(2, key).value();
    }
    // Columns count from 1 while values count from 0, so value(row, KeyCol) reads values[1].
    static QString value(const cardstore::RecordRow& row, int column) { return row.values[column - 1]; }

    cardstore::CardState s;
    // The captions are in column order, Date first, matching the card's fields and StaffColumn.
    exchange::InterfaceGrid grid{QStringList{QStringLiteral("Date"), QStringLiteral("Staff No"), QStringLiteral("Team"),
                                             QStringLiteral("Dept"), QStringLiteral("Name+"), QStringLiteral("Name"),
                                             QStringLiteral("Note")}};
};

// Columns of the Staff card's records.
enum StaffColumn { DateCol = 1, KeyCol, TeamCol, DeptCol, NamePlusCol, NameCol, NoteCol };
