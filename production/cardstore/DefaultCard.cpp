/*
 * Builds the default card's design in code and registers that card when its name is missing from
 * the registry. DefaultDesign fills a header and adds a label, photo, two user fields, a date, a
 * serial and a barcode through CardBuilder. EnsureDefaultCard first checks the registration. It
 * writes the design only when no card file exists in the card's directory, then registers whatever
 * file is there, using paths relative to the home directory.
 */
#include "cardstore/DefaultCard.h"

#include "carddb/CardBuilder.h"
#include "carddb/PasswordScramble.h"
#include "cardstore/CardLoader.h"
#include "platform/core/FilePaths.h"

#include <QDir>
#include <QFileInfo>

namespace cardstore {

namespace {

carddb::CardBuilder DefaultDesign(const QString& name, const QString& scrambleKey)
{
    using carddb::CardBuilder;
    carddb::HeaderRow header;
    header.title = name;
    header.badgeName = name;
    header.dbFormat = QStringLiteral("Access97");
    header.id = QStringLiteral("Velkarion");
    header.verNum = 1;
    header.dateFormat = QStringLiteral("sdd/mm/yyyy");
    header.printerSet = QStringLiteral("Landscape");
    // The stored password is UnsetLockText scrambled with the caller's key; EnsureDefaultCard
    // takes that key from the home directory's designer ini.
    header.cardPassword = carddb::PWencrypt(carddb::UnsetLockText(), scrambleKey);

    CardBuilder card(carddb::DatabaseKind::Access97);
    card.header(header).cardSize(85.6, 54.0);   // credit card, landscape

    auto& band = card.label(QStringLiteral("IDENTITY CARD"), 0, 0, 85.6, 8);
    band.bold = true;
    band.fontSize = 12;
    band.justify = 2;
    band.fontColour = 0x804000;   // dark blue (RGB with red in the low byte)

    card.photo(QLatin1Char('a'), QStringLiteral("Photo"), 4, 11, 24, 30).borderOn = true;

    auto& nameField = card.userField(QStringLiteral("Name"), 31, 12, 51, 7);
    nameField.bold = true;
    nameField.fontSize = 12;
    nameField.adjust = 1;   // a long name shrinks to fit, never cut at the card's edge
    auto& department = card.userField(QStringLiteral("Department"), 31, 20, 51, 6);
    department.fontSize = 9;
    department.adjust = 1;
    card.date(31, 27, 30, 5).fontSize = 8;

    card.serial(8, 4, 43, 24, 5).fontSize = 8;
    // The barcode is linked to the serial rather than a user field, and its flag is stored as
    // NoCheckDigit.
    auto& code = card.barcode(8, -1, 31, 34, 51, 16);   // Code 39 of the serial
    code.linkType = QStringLiteral("serial");
    code.flag = carddb::StoredCode(carddb::ObjectFlag::NoCheckDigit);
    return card;
}

} // namespace

platform::Status EnsureDefaultCard(const CardRegistry& registry)
{
    const QString name = DefaultCardName();
    // A registered card is left as it is, even when its file is gone; the call still succeeds.
    if (registry.IsRegistered(name))
        return {};

    const QString relativeDir = QStringLiteral("Cards/") + name;
    const QString dir = registry.home().path(relativeDir);
    // The file name is matched without regard to case, so an existing card file spelled
    // differently is found and kept rather than written again.
    const QString file = platform::FindPathIgnoringCase(platform::JoinPath(dir, carddb::CardFileName()));
    if (!QFileInfo::exists(file)) {
        if (!QDir().mkpath(dir))
            return platform::Fail(QStringLiteral("Cannot create the directory ") + dir);
        // When writing fails, that error is returned and nothing is registered; the directory just
        // created is left in place.
        if (auto written = DefaultDesign(name, carddb::ScrambleKey(registry.home().designerIni())).write(file); !written)
            return written;
    }

    CardRegistration reg;
    // The registered paths start with "./" and use native separators, matching the directory under
    // the home that was checked or written above.
    reg.dbq = QDir::toNativeSeparators(QStringLiteral("./") + relativeDir + QStringLiteral("/") + carddb::CardFileName());
    reg.photoDirectory = QDir::toNativeSeparators(QStringLiteral("./") + relativeDir);
    reg.driver = QStringLiteral("Access97");
    reg.information = QStringLiteral("The default card: photo, name, department, date and a serial-number barcode.");
    return registry.RegisterCard(name, reg);
}

} // namespace cardstore
