/*
 * Opens a card design database, reads its header and objects into the card state, and starts a
 * data entry session. OpenCard finds the database through the registry and reads the header, card
 * size, photo directory and serial counter. LoadCardObjects turns each object row into a
 * CardObject and builds the field tables and photo slots. StartCardSession then maps barcode and
 * encoded fields, creates the photo slots and opens the records database. CloseCard writes the
 * serial counter back and releases everything, and SwitchCard reopens the previous card when the
 * new one fails.
 */
#include "cardstore/CardLoader.h"

#include "carddb/Schema.h"
#include "cardstore/StripeDefinition.h"
#include "platform/core/FilePaths.h"
#include "render/formats/DateText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace cardstore {

namespace {

using platform::Message;

// Double columns that mean whole numbers, truncated toward zero; values a
// foreign database may hold that no int can (NaN, 1e300) give 0 or the limit.
int Truncate(double v)
{
    if (!std::isfinite(v))
        return 0;
    if (v >= 2147483647.0)
        return 2147483647;
    if (v <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(v);
}

// Converts through a 64-bit integer so that values up to 4294967295 keep their bits when narrowed
// to 32 bits; for example, 16777215.0 gives 0x00FFFFFF. Non-finite values give 0.
uint32_t Colour(double v)
{
    const long long c = std::isfinite(v) ? static_cast<long long>(v) : 0;
    return static_cast<uint32_t>(c);
}

// Shows the text under the program caption with a stop icon through the env's reporter. It returns
// the Error from ShowFailure, so callers can show a failure and return it in one step.
platform::Error ShowStop(const CardEnv& env, const QString& text)
{
    return platform::ShowFailure(env.reporter, Message{platform::ProgramCaption(), text, Message::Icon::Stop});
}

QString CannotFindCard(const QString& engineText)
{
    return QStringLiteral("Cannot find card. ") + engineText;
}

QString InvalidCardText()
{
    return QStringLiteral("Invalid card information. Please open and save the card in the card design program.");
}

// The database screen's saved grid layout of the card: Spread/<card>.ss3.
// Only a file directly inside Spread is ever removed, whatever the name holds.
void DeleteSavedGridLayout(const CardEnv& env, const QString& cardName)
{
    const QString spread = env.registry.home().path(QStringLiteral("Spread"));
    // The name is matched ignoring case, so an existing file spelled in another case is still
    // found.
    const QString file = platform::FindPathIgnoringCase(platform::JoinPath(spread, cardName + QStringLiteral(".ss3")));
    const QFileInfo info(file);
    if (!info.isFile())
        return;
    // A card name such as "sub/x" or "../x" places the file in another folder, which this
    // comparison refuses.
    if (QDir::cleanPath(info.absolutePath()) != QDir::cleanPath(QFileInfo(spread).absoluteFilePath()))
        return;
    QFile::remove(file);
}

// The barcode types that LoadCardObjects gives start and stop letters.
bool IsCodabarType(int type) { return type == 16 || type == 38 || type == 39; }

bool IsStartStopLetter(QChar c)
{
    static const QString letters = QStringLiteral("ABCDENTabcdent");
    return letters.contains(c);
}

// Copies one database row into a CardObject. Whole-number columns go through Truncate, positions
// and sizes through MmToThou, and colours through Colour; checkDigit is on unless NoCheckDigit is
// flagged. Kind-specific fields are filled in later by LoadCardObjects.
CardObject ObjectFromRow(const carddb::ObjectRow& row)
{
    CardObject o;
    o.kind = carddb::FieldTypeFromCode(Truncate(row.fieldType));
    o.flash = row.flash;
    o.flashField = row.flashField;
    o.flashLinks = row.flashLinks;
    o.content = row.content;
    o.fieldNumber = Truncate(row.fieldIndex);
    o.left = carddb::MmToThou(row.xPos);
    o.width = carddb::MmToThou(row.width);
    o.top = carddb::MmToThou(row.yPos);
    o.height = carddb::MmToThou(row.height);
    o.colour = Colour(row.fontColour);
    o.fontName = row.fontName;
    o.fontSize = static_cast<float>(row.fontSize);
    o.justify = Truncate(row.justify);
    o.bold = row.bold;
    o.italic = row.italic;
    o.underline = row.underline;
    o.border = row.borderOn;
    o.visible = row.visible;
    o.frontSide = row.frontSide;
    o.designerAdjust = Truncate(row.adjust);
    o.flags = carddb::ObjectFlagsFromCode(Truncate(row.flag));
    o.borderColour = Colour(row.borderCol);
    o.barcodeType = Truncate(row.barType);
    o.barcodeField = Truncate(row.barIndex);
    o.barcodeText = row.barText;
    o.checkDigit = !o.flags.testFlag(carddb::ObjectFlag::NoCheckDigit);
    o.linkType = row.linkType;
    o.photoLink = row.photoLink;
    return o;
}

// DATEINC: "%d,%d,%d" as days, months, years; what is not read stays 0.
std::array<int16_t, 3> ParseDateIncrement(const QString& text)
{
    const render::CommaNumbers n = render::ScanCommaNumbers(text);
    std::array<int16_t, 3> inc{};
    for (size_t i = 0; i < inc.size(); ++i)
        inc[i] = static_cast<int16_t>(n.values[i]);
    return inc;
}

void FillPhotoSlot(PhotoSlotInfo& slot, const carddb::ObjectRow& row, QChar letter, const QString& caption)
{
    slot.filled = true;
    slot.sourceLetter = letter;
    slot.visible = row.visible;
    slot.caption = caption;
    // The frame is only the object's size at origin 0,0, in the row's own units without MmToThou.
    // A negative width or height counts by its magnitude.
    slot.frame = QRect(0, 0, Truncate(std::fabs(row.width)), Truncate(std::fabs(row.height)));
}

// For each shape object with flash set, finds the first slot from 1 (the date slot excluded) whose
// caption equals flashField, or equals it without its last character. That slot is marked used,
// and flashField is replaced by the slot number as text, or "-1" when nothing matches. For
// example, flashField "Name+" matches the caption "Name".
void MapFlashFields(CardState& s)
{
    for (CardObject& o : s.objects) {
        if (o.shapeBits == 0 || !o.flash)
            continue;
        int found = -1;
        for (int slot = 1; slot < s.userFieldCount; ++slot) {
            const QString& caption = s.fields.captions[slot];
            if (caption == o.flashField || (!o.flashField.isEmpty() && caption == o.flashField.chopped(1))) {
                found = slot;
                break;
            }
        }
        if (found >= 0)
            s.fields.used[found] = 1;
        o.flashField = QString::number(found);
    }
}

// Resolves each duplicate-field object to the first slot, date included, whose caption its content
// names. Without a '(' in the first 30 characters the object is ignored. The text before a
// "(DUPLICATE)" marker (any case) is compared, ignoring case, with each caption and with caption
// plus '+'; without a match the object is ignored. For example, "Surname(DUPLICATE)" finds the
// slot captioned "Surname".
void MapDuplicateFields(CardState& s)
{
    static const QString marker = QStringLiteral("(DUPLICATE)");
    for (CardObject& o : s.objects) {
        if (o.kind != carddb::FieldType::DuplicateField)
            continue;
        const int open = o.content.left(30).indexOf(QLatin1Char('('));
        if (open < 0) {
            o.kind = carddb::FieldType::Ignored;
            continue;
        }
        QString text = o.content;
        // Without the marker the whole content is compared, so "Surname (copy)" needs a caption
        // spelled exactly that way.
        if (o.content.mid(open, marker.size()).compare(marker, Qt::CaseInsensitive) == 0)
            text = o.content.left(open);
        int found = -1;
        for (int slot = 0; slot < s.userFieldCount; ++slot) {
            const QString& caption = s.fields.captions[slot];
            if (caption.compare(text, Qt::CaseInsensitive) == 0
                || (caption + QLatin1Char('+')).compare(text, Qt::CaseInsensitive) == 0) {
                found = slot;
                break;
            }
        }
        if (found < 0)
            o.kind = carddb::FieldType::Ignored;
        else
            o.duplicateSlot = found;
    }
}

// Links each date special object with a positive barcodeField to the first user field or date
// object whose field number equals it. The source slot found (0 for the date) is flagged
// FeedsDateSpecial, marked used, and stored in dateSourceSlot; without a match dateSourceSlot is
// left unchanged.
void MapDateSpecials(CardState& s)
{
    for (CardObject& d : s.objects) {
        if (d.kind != carddb::FieldType::DateSpecial || d.barcodeField <= 0)
            continue;
        for (const CardObject& f : s.objects) {
            if ((f.kind != carddb::FieldType::UserField && f.kind != carddb::FieldType::Date)
                || f.fieldNumber != d.barcodeField)
                continue;
            const int slot = f.kind == carddb::FieldType::Date ? 0 : s.fields.slotOf(f.fieldNumber);
            s.fields.flags[slot] |= FieldTables::FeedsDateSpecial;
            s.fields.used[slot] = 1;
            d.dateSourceSlot = slot;
            break;
        }
    }
}

// Barcode fields become entry slots; an expiry-linked barcode takes the slot
// and the increment of its date special object.
void MapBarcodeFields(CardState& s)
{
    for (CardObject& b : s.objects) {
        if (b.kind != carddb::FieldType::Barcode || b.barcodeField == -1)
            continue;
        // barcodeField is still a field number here; numbers above userFieldCount leave the
        // barcode ignored.
        if (b.barcodeField > s.userFieldCount) {
            b.kind = carddb::FieldType::Ignored;
            continue;
        }
        if (!b.expiryLink) {
            b.barcodeField = s.fields.slotOf(b.barcodeField);
            continue;
        }
        const CardObject* date = nullptr;
        for (const CardObject& d : s.objects) {
            // The date special is matched by its own fieldNumber against the barcode's field
            // number.
            if (d.kind == carddb::FieldType::DateSpecial && d.fieldNumber == b.barcodeField) {
                date = &d;
                break;
            }
        }
        if (!date) {
            // No date to compute the expiry from: drawing it would encode an
            // unrelated field's value.
            b.kind = carddb::FieldType::Ignored;
            continue;
        }
        b.dateIncrement = date->dateIncrement;
        // The barcode encodes the field that feeds the date special, converted from field number
        // to slot.
        b.barcodeField = s.fields.slotOf(date->barcodeField);
    }
}

// Marks as used every slot named by a stripe's 'u' parts and every slot a barcode encodes. It runs
// after MapBarcodeFields has turned barcodeField into a slot index, which is why that index is
// checked against MaxSlots.
void MarkEncodedFields(CardState& s)
{
    for (const CardObject& o : s.objects) {
        if (o.kind == carddb::FieldType::Stripe) {
            const StripeDefinition def = StripeDefinition::Parse(o.content);
            for (const auto& track : def.tracks)
                for (const auto& part : track)
                    if (part.kind == QLatin1Char('u') || part.kind == QLatin1Char('U'))
                        s.fields.used[s.fields.slotOf(part.number)] = 1;
        } else if (o.kind == carddb::FieldType::Barcode && o.barcodeField >= 0 && o.barcodeField < MaxSlots) {
            s.fields.used[o.barcodeField] = 1;
        }
    }
}

// Drops what the open card owns (signature buffer, photo slots, chip, records, database and
// objects) and clears open and started. The card name, field tables and serial counter are kept.
void ReleaseCard(CardState& s)
{
    s.signature = false;
    s.signatureBuffer.reset();
    for (auto& photo : s.photos)
        photo.reset();
    s.chip = ChipState{};
    s.records.reset();
    s.database.reset();
    s.objects.clear();
    s.open = false;
    s.started = false;
}

} // namespace

QString DefaultCardName() { return QStringLiteral("Velkarion Lite Default"); }

platform::Status OpenCard(CardState& s, const CardEnv& env)
{
    // The flags are cleared first, so any early return leaves the card marked closed and not
    // started.
    s.open = false;
    s.started = false;
    s.headerRead = false;
    if (s.cardName.isEmpty())
        s.cardName = DefaultCardName();
    s.settingsCardName = s.cardName;

    auto entry = env.registry.ReadCardDatabaseEntry(s.cardName);
    if (!entry) {
        s.databaseKind = 2;
        return platform::Fail(entry.error());
    }
    s.databaseKind = 0;
    s.connectString.clear();
    s.databasePath = entry->path;

    auto db = carddb::CardDatabase::Open(entry->path);
    if (!db)
        return platform::Fail(CannotFindCard(db.error()));
    s.database.emplace(std::move(db).value());
    s.contentsCardName = env.registry.ReadContentsCard(s.cardName);

    auto header = s.database->readHeader();
    if (!header) {
        s.database.reset();
        return platform::Fail(CannotFindCard(header.error()));
    }
    // Only a header row opens the card; without it, open stays false and the card is refused
    // below.
    if (const auto& row = header.value()) {
        s.open = true;
        s.bureauUserNumber = env.registry.ReadBureauUserNumber();
        s.badgeName = row->badgeName;
        s.cardPassword = row->cardPassword;
        s.versionNumber = static_cast<int16_t>(Truncate(row->verNum));
        s.comments = row->comments;
        s.dateStyle = render::DateStyleFromFormat(row->dateFormat);
        s.headerRead = true;
    }
    auto size = s.database->readCardSize();
    // A failed card-size read counts as no size.
    s.cardSize = size ? size.value() : std::nullopt;

    // Runs on every open that reached the header, including one refused below.
    DeleteSavedGridLayout(env, s.cardName);

    QString error;
    if (s.open) {
        auto dir = env.registry.ReadPhotoDirectory(s.cardName);
        if (dir) {
            s.photoDirectory = dir.value();
        } else {
            // The photo directory error is shown at once; the card is then refused with the
            // invalid-card text.
            ShowStop(env, dir.error());
            error = InvalidCardText();
            s.open = false;
        }
    } else {
        // A header table without its row: nothing tells how to draw the card.
        error = InvalidCardText();
    }

    if (s.open) {
        // The serial counter is read only for a card that opened; CloseCard writes it back.
        s.serial = env.registry.ReadSerialCounter(s.cardName);
        return {};
    }
    // On failure the database is released, so nothing of the card stays open.
    s.database.reset();
    return platform::Fail(error);
}

platform::Status LoadCardObjects(CardState& s, const CardEnv& env)
{
    if (!s.database) {
        // Closing also writes the serial counter when open is still set.
        CloseCard(s, env);
        return platform::Fail(QStringLiteral("The card is not open."));
    }
    auto rows = s.database->readObjects();
    if (!rows) {
        platform::Error shown = ShowStop(env, CannotFindCard(rows.error()));
        CloseCard(s, env);
        return shown;
    }

    s.objects.clear();
    s.fields = FieldTables{};
    // Slot 0 always holds the date, and field number 1 maps to it. User fields take slots from 1
    // in row order, and ordinal always equals the slot taken.
    s.fields.captions[0] = QStringLiteral("Date");
    s.fields.map(1, 0);
    s.photoSlots = {};
    s.userFieldCount = 1;
    int ordinal = 1;

    using FT = carddb::FieldType;
    for (const carddb::ObjectRow& row : rows.value()) {
        CardObject o = ObjectFromRow(row);
        switch (o.kind) {
        case FT::UserField:
            // Field number 1 is already mapped to the date slot, so it takes no slot of its own.
            if (o.fieldNumber == 1)
                break;
            if (s.userFieldCount >= MaxSlots) {
                o.kind = FT::Ignored;   // no entry slot left for it
                break;
            }
            {
                const int slot = s.userFieldCount;
                s.fields.captions[slot] = o.content;
                s.fields.used[slot] = o.visible ? 1 : 0;
                o.multiLine = o.flags.testFlag(carddb::ObjectFlag::MultiLine);
                s.fields.multiLine[slot] = o.multiLine ? 1 : 0;
                if (row.keyField)
                    s.fields.flags[slot] |= FieldTables::KeyField;
                o.wordWrap = o.flags.testFlag(carddb::ObjectFlag::WordWrap);
                s.fields.map(o.fieldNumber, ordinal);
                ++ordinal;
                ++s.userFieldCount;
            }
            break;
        case FT::Date:
            s.fields.map(o.fieldNumber, 0);
            s.fields.captions[0] = QStringLiteral("Date");
            // The date slot's value starts as today's date in the regional format.
            s.fields.values[0] = render::TodayText(env.regional.countryCode);
            if (row.keyField)
                s.fields.flags[0] |= FieldTables::KeyField;
            break;
        case FT::Label:
            o.wordWrap = o.flags.testFlag(carddb::ObjectFlag::WordWrap);
            o.multiLine = o.flags.testFlag(carddb::ObjectFlag::MultiLine)
                          || o.content.contains(QLatin1Char('\r')) || o.content.contains(QLatin1Char('\n'));
            break;
        case FT::Barcode:
            o.expiryLink = o.linkType.trimmed().compare(QLatin1String("expiry"), Qt::CaseInsensitive) == 0;
            o.barcodeData = o.content;
            if (IsCodabarType(o.barcodeType)) {
                o.startChar = QLatin1Char('A');
                o.stopChar = QLatin1Char('C');
                // Codabar content may open with a start and a stop letter. Unless its second
                // character is ':', the first two characters are cut from the data, and each
                // replaces A or C when it is a valid letter. For example, "BDx123" gives data
                // "x123" with start B and stop D; "A:123" stays whole with A and C.
                if (!o.content.isEmpty() && (o.content.size() < 2 || o.content[1] != QLatin1Char(':'))) {
                    o.barcodeData = o.content.mid(2);
                    if (IsStartStopLetter(o.content[0]))
                        o.startChar = o.content[0];
                    if (o.content.size() > 1 && IsStartStopLetter(o.content[1]))
                        o.stopChar = o.content[1];
                }
            }
            // Data that starts with a blank is treated as empty.
            if (o.barcodeData.startsWith(QLatin1Char(' ')))
                o.barcodeData.clear();
            break;
        case FT::Photo:
        case FT::Thumbprint: {
            const bool thumb = o.kind == FT::Thumbprint;
            s.hasPhoto = true;
            ++s.photoCount;
            if (thumb)
                o.content = QStringLiteral("Thumbprint");
            // A thumbprint's source letter is 't'; a photo takes the first letter of its photo
            // link, or a null QChar without one.
            const QChar letter = thumb ? QLatin1Char('t')
                                       : (row.photoLink.isEmpty() ? QChar() : row.photoLink[0]);
            // The first photo or thumbprint is photo 1, the second photo 2;
            // later ones are not photos and are never drawn.
            o.fieldNumber = s.photoCount;
            if (s.photoCount <= 2)
                FillPhotoSlot(s.photoSlots[s.photoCount - 1], row, letter, o.content);
            break;
        }
        case FT::Signature:
            // Each signature object replaces the buffer, so only one exists however many rows
            // there are.
            s.signatureBuffer = std::make_unique<SignatureBuffer>();
            s.signature = true;
            break;
        case FT::Circle:
        case FT::Oval:
        case FT::Rectangle:
        case FT::RoundedRectangle:
            // Circle 1, oval 2, rectangle 4, rounded rectangle 8; MapFlashFields looks only at
            // objects with nonzero bits.
            o.shapeBits = o.kind == FT::Circle ? 1 : o.kind == FT::Oval ? 2 : o.kind == FT::Rectangle ? 4 : 8;
            o.outline = row.borderOn;
            // Content "0" means a solid fill. The row's border setting goes to outline, and the
            // general border flag is cleared.
            o.solidFill = o.content == QLatin1String("0");
            o.border = false;
            break;
        case FT::DateSpecial:
            o.dateIncrement = ParseDateIncrement(row.dateInc);
            o.expiryLink = o.linkType.trimmed().compare(QLatin1String("expiry"), Qt::CaseInsensitive) == 0;
            break;
        case FT::Chip:
            s.chip.present = true;
            s.chip.settingsText = row.flashLinks;
            // Chip settings are read through the callback only when the environment provides one.
            if (env.readChipSettings)
                env.readChipSettings(s.chip);
            break;
        case FT::Ignored:
        case FT::Serial:
        case FT::DuplicatePhoto:
        case FT::Graphic:
        case FT::DuplicateField:
        case FT::Stripe:
            break;   // nothing to set up while reading (nor for an unknown code)
        }
        // Every row is kept, ignored ones included, so the objects follow the database rows in
        // order.
        s.objects.push_back(std::move(o));
    }

    // These run after all rows are read, so every caption and field mapping exists; barcode
    // mapping follows later, in StartCardSession.
    MapFlashFields(s);
    MapDuplicateFields(s);
    MapDateSpecials(s);
    return {};
}

platform::Status StartCardSession(CardState& s, const CardEnv& env)
{
    // These are reset before reloading because the object loop counts photos and sets signature
    // and chip anew; without the reset, photoCount would carry over from an earlier session.
    s.signature = false;
    s.chip = ChipState{};
    s.photoCount = 0;
    s.hasPhoto = false;
    s.started = false;
    if (!s.open)
        return platform::Fail(QStringLiteral("The card is not open."));
    if (auto loaded = LoadCardObjects(s, env); !loaded)
        return loaded;

    // MapBarcodeFields must run before MarkEncodedFields, which expects barcodeField to hold slot
    // indexes.
    MapBarcodeFields(s);
    MarkEncodedFields(s);
    // A PhotoSlot is made only for slots a photo object filled; an unfilled slot's entry is left
    // as it is.
    for (size_t i = 0; i < s.photoSlots.size(); ++i) {
        if (!s.photoSlots[i].filled)
            continue;
        auto photo = std::make_unique<PhotoSlot>();
        photo->sourceLetter = s.photoSlots[i].sourceLetter;
        photo->caption = s.photoSlots[i].caption;
        photo->image = platform::ImageBuffer(&env.reporter);
        s.photos[i] = std::move(photo);
    }
    s.currentPhotoSlot = 1;

    // The records may live in another card's database. For the card itself, the path OpenCard read
    // is reused.
    const QString contentsPath =
        s.contentsCardName == s.cardName ? s.databasePath : env.registry.ReadDatabasePath(s.contentsCardName);
    // The design database is closed here; only the records database stays open during the session.
    s.database.reset();

    // An empty path fails the same way as a database that cannot be opened.
    auto records = contentsPath.isEmpty() ? platform::Result<DatabaseContents>(platform::Fail(QString()))
                                          : DatabaseContents::Open(contentsPath, s.userFieldCount);
    if (!records) {
        platform::Error shown = ShowStop(env, QStringLiteral("Cannot open database."));
        CloseCard(s, env);
        return shown;
    }
    s.records.emplace(std::move(records).value());

    auto next = s.records->NextFreeSerial(s.serial.start, s.serial.inc);
    if (next)
        s.currentSerial = next.value();
    else
        (void)ShowStop(env, NoFreeSerialText());   // the card opens all the same; a save refuses serial 0

    s.specialSectionActive = env.registry.ReadSpecialSectionActive(s.cardName);
    s.specialPhotoDirectory = env.registry.ReadSpecialPhotoDirectory(s.cardName);
    s.interfaceSettings = env.registry.ReadInterfaceSettings(s.cardName);
    // -1 means no record is loaded yet.
    s.loadedRecord = -1;
    s.started = true;
    return {};
}

void CloseCard(CardState& s, const CardEnv& env)
{
    // The serial counter is saved when the card was open or a session holds records, and only
    // under a card name.
    const bool wasOpen = s.open || s.records.has_value();
    if (wasOpen && !s.cardName.isEmpty())
        (void)env.registry.WriteSerialCounter(s.cardName, s.serial);   // a failed profile write is ignored
    ReleaseCard(s);
}

platform::Status LoadCard(CardState& s, const CardEnv& env, const QString& cardName)
{
    s.cardName = cardName;
    // A failed open returns at once, without starting a session.
    if (auto opened = OpenCard(s, env); !opened)
        return opened;
    return StartCardSession(s, env);
}

platform::Status SwitchCard(CardState& s, const CardEnv& env, const QString& newName)
{
    // An empty or unchanged name leaves the current card as it is.
    if (newName.isEmpty() || newName == s.cardName)
        return {};
    const QString previous = s.cardName;
    CloseCard(s, env);
    s.cardName = newName;
    platform::Status opened = OpenCard(s, env);
    // OpenCard returns its failure text without showing it, so it is shown here before being
    // returned.
    platform::Status loaded = opened ? StartCardSession(s, env) : platform::Status(ShowStop(env, opened.error()));
    if (loaded)
        return {};
    // After a failure the new card is closed and the previous one reopened. Its own failures are
    // only shown, and the new card's failure is what is returned.
    CloseCard(s, env);
    s.cardName = previous;
    if (auto back = OpenCard(s, env); back)
        (void)StartCardSession(s, env);   // shows its own failure
    else
        (void)ShowStop(env, back.error());
    return loaded;
}

} // namespace cardstore
