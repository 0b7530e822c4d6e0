#pragma once

#include "carddb/Schema.h"
#include "platform/core/ProgramHome.h"
#include "platform/core/Result.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace cardstore {

// Where a registered card's database lives.
struct CardDatabaseEntry {
    QString path;     // resolved DBQ
    QString driver;   // Driver as stored ("Access97")
};

// Serial number counter of a card: where the search for a new serial starts
// and the step between serials.
struct SerialCounter {
    long long start = 1;
    long long inc = 1;
};

// A serial range of the card registry (SnStart/SnStop/SnPath 1 to 6).
struct SerialRange {
    long long start = 0;
    long long stop = 0;   // 0: no range in this slot
    QString path;         // used as stored, without "." resolution
};

// Per-card settings of the universal interface import (read-only here).
struct InterfaceSettings {
    QString path;
    QString keyId;
    int copy = 0;
    int active = 0;
    int secs = -1;
    int photoImport = 0;
};

// Values a new card is registered with.
struct CardRegistration {
    QString dbq;              // stored form, may begin with "." (program-relative)
    QString driver = QStringLiteral("Access97");
    QString photoDirectory;   // stored form
    QString information;
    bool imported = false;
};

// The card registry (Ini/cardinfo.ini) and the per-card values of the two
// other ini files. Every call reads the files afresh.
class CardRegistry {
public:
    explicit CardRegistry(platform::ProgramHome home);

    const platform::ProgramHome& home() const { return m_home; }

    static QString CardSection(const QString& cardName);   // name + ".info"

    // A value beginning with "." is relative to the program directory: the
    // "." is dropped and the rest appended. Other values are returned
    // unchanged. The result uses native separators.
    QString ResolveRegistryPath(const QString& value) const;

    // Database path and kind of a card; fails with the system's texts for an
    // unregistered card and for a kind the production program cannot open.
    platform::Result<CardDatabaseEntry> ReadCardDatabaseEntry(const QString& cardName) const;

    // The card's DBQ alone, resolved and found without regard to case; empty
    // when the card has none. What a card whose records live in another
    // card's database (ContentsDB) needs of that card.
    QString ReadDatabasePath(const QString& cardName) const;

    // The resolved photo directory without one trailing separator; an empty
    // value fails with "Cannot find %s details within %s".
    platform::Result<QString> ReadPhotoDirectory(const QString& cardName) const;

    SerialCounter ReadSerialCounter(const QString& cardName) const;
    platform::Status WriteSerialCounter(const QString& cardName, const SerialCounter& counter) const;

    // ContentsDB when set, else the card itself.
    QString ReadContentsCard(const QString& cardName) const;

    // card1 … card<NumCards> of [Cards], skipping empty values.
    QStringList ListCards() const;
    bool IsRegistered(const QString& cardName) const;   // has a DBQ

    // Registers a new card: the first empty card<K> key takes the name,
    // NumCards grows by one, the card's section gets its entry. One locked
    // write of the registry.
    platform::Status RegisterCard(const QString& cardName, const CardRegistration& registration) const;

    SerialRange ReadSerialRange(const QString& cardName, int range) const;   // range 1 to 6
    InterfaceSettings ReadInterfaceSettings(const QString& cardName) const;
    QString ReadInformation(const QString& cardName) const;

    // [<card>.info] of the program ini.
    bool ReadSpecialSectionActive(const QString& cardName) const;
    QString ReadSpecialPhotoDirectory(const QString& cardName) const;

    // [Bureau] UserNum of the designer's ini, up to 3 characters, "000".
    QString ReadBureauUserNumber() const;

    // Temporary-card text settings of the card's section.
    QString ReadTempCardText(const QString& cardName) const;
    int ReadTempCardFontSize(const QString& cardName) const;
    int ReadTempCardTextColor(const QString& cardName) const;

private:
    platform::ProgramHome m_home;
};

// Failure texts.
QString MissingCardEntryText(const QString& section, const QString& registryPath);
QString UnknownFormatText(const QString& cardName);
QString MissingDetailsText(const QString& cardName, const QString& registryPath);

} // namespace cardstore
