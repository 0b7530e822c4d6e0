/*
 * Reads and writes the program ini through one ProfileFile, each getter naming its section, key,
 * default and sometimes a length limit. The private readInt, readText and writeInt take Latin-1
 * section and key names. Keys built at run time, such as the shutter, camera, function-key and
 * per-card keys, go to m_ini directly. Groups of keys (serial, function keys, window placement)
 * are written inside one edit call, and some getters build on others, as bold() and photoQuality()
 * do.
 */
#include "settings/ProgramSettings.h"

#include <QRegularExpression>

#include <algorithm>

namespace settings {

namespace {

// Section names shared by several getters; sections used only once are spelled in place.
constexpr const char* General = "General";
constexpr const char* Print = "Print";
constexpr const char* Database = "Database";
constexpr const char* PageLayout = "PageLayout";
constexpr const char* Magstripe = "Magstripe";
constexpr const char* WndStatus = "WNDSTATUS";
constexpr const char* Custom = "Custom";

// The section and key literals here are ASCII, so the Latin-1 conversion keeps them exactly as
// written.
QString Name(const char* text) { return QString::fromLatin1(text); }

} // namespace

std::optional<long long> LeadingNumber(const QString& text)
{
    // Only a minus sign is taken, so "+5" gives nullopt. At most 18 digits are captured, which
    // keeps toLongLong in range, and a longer run reads as its first 18 digits.
    static const QRegularExpression number(QStringLiteral("^\\s*(-?\\d{1,18})"));
    const auto match = number.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toLongLong();
}

QString& FunctionKeyMacros::text(KeyModifier modifier, int key)
{
    // Ctrl and Shift pick their own arrays and None the plain one; at() throws std::out_of_range
    // for a key outside 1 to 9.
    auto& set = modifier == KeyModifier::Ctrl ? ctrl : modifier == KeyModifier::Shift ? shift : plain;
    return set.at(static_cast<size_t>(key - 1));
}

const QString& FunctionKeyMacros::text(KeyModifier modifier, int key) const
{
    // Shares the lookup of the non-const overload; the reference is only handed back, never
    // written through.
    return const_cast<FunctionKeyMacros*>(this)->text(modifier, key);
}

QString FunctionKeyName(KeyModifier modifier, int key)
{
    const QString prefix = modifier == KeyModifier::Ctrl ? QStringLiteral("Ctrl")
                         : modifier == KeyModifier::Shift ? QStringLiteral("Shift") : QString();
    // Shift with key 3 gives "ShiftF3", and None gives "F3".
    return prefix + QStringLiteral("F%1").arg(key);
}

// Only slot 2 selects B; every other slot, 0 and 3 included, falls to A.
QString ShutterModeKey(int slot) { return slot == 2 ? QStringLiteral("ShutterModeB") : QStringLiteral("ShutterModeA"); }
QString CameraKey(int slot) { return slot == 2 ? QStringLiteral("CameraB") : QStringLiteral("CameraA"); }

DealerDetails DefaultDealer()
{
    // The fallback lines for dealer(); each is used only where its own key is absent.
    return DealerDetails{QStringLiteral("Velkarion Card Systems"), QStringLiteral("Unit 4, Harbour Business Park"),
                         QStringLiteral("Southampton SO14 3TJ"), QStringLiteral("Tel/Fax: +44 23 8000 0000"),
                         QStringLiteral("support@velkarion.example"), QStringLiteral("www.velkarion.example")};
}

ProgramSettings::ProgramSettings(const QString& programIniPath)
    : m_ini(programIniPath)
{
}

int ProgramSettings::readInt(const char* section, const char* key, int defaultValue) const
{
    // Converts the names and leaves reading, parsing and the fallback to ProfileFile.
    return m_ini.readInt(Name(section), Name(key), defaultValue);
}

QString ProgramSettings::readText(const char* section, const char* key, const QString& defaultValue, int maxChars) const
{
    return m_ini.readString(Name(section), Name(key), defaultValue, maxChars);
}

platform::Status ProgramSettings::writeInt(const char* section, const char* key, long long value)
{
    return m_ini.writeInt(Name(section), Name(key), value);
}

// The card name is cut to 128 characters on reading; the writer below passes no limit.
QString ProgramSettings::lastCard() const { return readText(General, "LastDB", QString(), 128); }
platform::Status ProgramSettings::writeLastCard(const QString& cardName)
{
    return m_ini.writeString(Name(General), QStringLiteral("LastDB"), cardName);
}
int ProgramSettings::lastSearchColumn() const { return readInt(General, "LastDbSettings", 0); }
platform::Status ProgramSettings::writeLastSearchColumn(int column) { return writeInt(General, "LastDbSettings", column); }
int ProgramSettings::fileImportType() const { return readInt(General, "FileImportType", 0); }
// The key is built from the slot, so ProfileFile is called directly rather than through readInt;
// the default mode is 1.
int ProgramSettings::shutterMode(int slot) const { return m_ini.readInt(Name(General), ShutterModeKey(slot), 1); }
platform::Status ProgramSettings::writeShutterMode(int slot, int mode)
{
    return m_ini.writeInt(Name(General), ShutterModeKey(slot), mode);
}
int ProgramSettings::basicPrintMode() const { return readInt(General, "BasicPrintMode", 0); }
platform::Status ProgramSettings::writeBasicPrintMode(int mode) { return writeInt(General, "BasicPrintMode", mode); }
bool ProgramSettings::downloadLastPhoto() const { return readInt(General, "AdLastPict", 0) != 0; }
int ProgramSettings::thumbnailQuality() const { return readInt(General, "ThumbnailComp", 90); }
bool ProgramSettings::printBlackPhotos() const { return readInt(General, "PrtBlackPhoto", 1) != 0; }
platform::Status ProgramSettings::writeFileImportType(int type) { return writeInt(General, "FileImportType", type); }
// The default is worked out first: 0 when BackwardsCompPrinting is set, else 2. An explicit Bold
// key overrides either.
int ProgramSettings::bold() const { return readInt(General, "Bold", backwardsCompatiblePrinting() ? 0 : 2); }

int ProgramSettings::printMode() const { return readInt(Print, "PrintMode", 0); }
platform::Status ProgramSettings::writePrintMode(int mode) { return writeInt(Print, "PrintMode", mode); }

PrinterSettings ProgramSettings::printerSettings() const
{
    // Read as "%d,%d,%d,%d" reads: number after number until one is missing;
    // the rest stay 0.
    PrinterSettings result;
    // A missing key reads as four zeros. The split keeps empty parts, so "1,,3" stops at the
    // second part and gives 1,0,0,0.
    const QStringList parts = readText(Print, "PrinterSettings", QStringLiteral("0,0,0,0")).split(QLatin1Char(','));
    for (size_t i = 0; i < result.values.size() && static_cast<int>(i) < parts.size(); ++i) {
        static const QRegularExpression whole(QStringLiteral("^\\s*[-+]?\\d+"));
        const auto match = whole.match(parts[static_cast<int>(i)]);
        if (!match.hasMatch())
            break;
        // trimmed drops the leading blanks the pattern allowed before toInt reads the signed
        // digits.
        result.values[i] = match.captured(0).trimmed().toInt();
        // A part with trailing text stops the scan after its number, except the fourth, where
        // nothing follows anyway: "1,2,3,4x" gives 1,2,3,4, while "1 ,2" gives 1,0,0,0.
        if (match.capturedLength(0) != parts[static_cast<int>(i)].size() && i + 1 < result.values.size())
            break;   // "3x,4": the scan stops at the x
    }
    return result;
}

int ProgramSettings::printSide() const { return readInt(Print, "PrintSide", 3); }
int ProgramSettings::bureau() const { return readInt(Print, "Bureau", 0); }
// TempCard and TempText count only the value 1 as set, while the != 0 keys below take any non-zero
// value.
bool ProgramSettings::tempCard() const { return readInt(Print, "TempCard", 0) == 1; }
bool ProgramSettings::tempText() const { return readInt(Print, "TempText", 0) == 1; }
bool ProgramSettings::dualStation() const { return readInt(Print, "DualStation", 0) != 0; }
bool ProgramSettings::preview() const { return readInt(Print, "Preview", 0) != 0; }
platform::Status ProgramSettings::writePreview(bool preview) { return writeInt(Print, "Preview", preview ? 1 : 0); }
bool ProgramSettings::backwardsCompatiblePrinting() const { return readInt(Print, "BackwardsCompPrinting", 0) != 0; }
bool ProgramSettings::ignoreDatePrintFormat() const { return readInt(Print, "IgnoreDatePrintFormat", 1) != 0; }
int ProgramSettings::pauseAfter() const { return readInt(Print, "PauseAfter", -2); }
int ProgramSettings::printTime() const { return readInt(Print, "PrintTime", -2); }
platform::Status ProgramSettings::writePauseAfter(int cards) { return writeInt(Print, "PauseAfter", cards); }
platform::Status ProgramSettings::writePrintTime(int seconds) { return writeInt(Print, "PrintTime", seconds); }

SerialKeys ProgramSettings::serial() const
{
    // Each key is read as at most 20 characters and passed through LeadingNumber, so "12ab" gives
    // 12 and an empty or missing key gives nullopt.
    return SerialKeys{LeadingNumber(readText("Serial", "Start", QString(), 20)),
                      LeadingNumber(readText("Serial", "Inc", QString(), 20))};
}

platform::Status ProgramSettings::writeSerial(long long start, long long inc)
{
    // Both keys are written in a single edit call; QString::number writes a leading minus for
    // negatives, which LeadingNumber reads back.
    return m_ini.edit([&](platform::ProfileEdit& edit) {
        edit.writeString(QStringLiteral("Serial"), QStringLiteral("Start"), QString::number(start));
        edit.writeString(QStringLiteral("Serial"), QStringLiteral("Inc"), QString::number(inc));
    });
}

FunctionKeyMacros ProgramSettings::functionKeys() const
{
    FunctionKeyMacros macros;
    // All 27 keys are read, plain first, then Shift, then Ctrl; each is cut to 99 characters and a
    // missing key becomes empty.
    for (KeyModifier modifier : {KeyModifier::None, KeyModifier::Shift, KeyModifier::Ctrl})
        for (int key = 1; key <= FunctionKeyMacros::Keys; ++key)
            macros.text(modifier, key) =
                m_ini.readString(QStringLiteral("FunctionKey"), FunctionKeyName(modifier, key), QString(), 99);
    return macros;
}

platform::Status ProgramSettings::writeFunctionKeys(const FunctionKeyMacros& macros)
{
    return m_ini.edit([&](platform::ProfileEdit& edit) {
        // Every one of the 27 keys is written in one edit call, empty texts included.
        for (KeyModifier modifier : {KeyModifier::None, KeyModifier::Shift, KeyModifier::Ctrl})
            for (int key = 1; key <= FunctionKeyMacros::Keys; ++key)
                edit.writeString(QStringLiteral("FunctionKey"), FunctionKeyName(modifier, key),
                                 macros.text(modifier, key));
    });
}

int ProgramSettings::cameraKind(int slot) const { return m_ini.readInt(QStringLiteral("CameraInfo"), CameraKey(slot), -1); }
platform::Status ProgramSettings::writeCameraKind(int slot, int kind)
{
    // The kind goes in as its "%d" text through writeString rather than writeInt.
    return m_ini.writeString(QStringLiteral("CameraInfo"), CameraKey(slot), QString::asprintf("%d", kind));
}

int ProgramSettings::compression() const
{
    const int value = readInt(Database, "Compression", 90);
    // Compression=0 reads as 90. Other values, negative ones too, are returned as stored, and only
    // photoQuality clamps them.
    return value == 0 ? 90 : value;
}
bool ProgramSettings::lockCompression() const { return readInt(Database, "LockCompression", 0) == 1; }
// LockCompression=1 fixes the quality at 90 without reading Compression at all.
int ProgramSettings::pictureQuality() const { return lockCompression() ? 90 : compression(); }
int ProgramSettings::photoQuality(const QString& caption) const
{
    // The caption must equal "Thumbprint" exactly, case included; the clamp turns 120 into 100 and
    // -5 into 0.
    const int quality = caption == QLatin1String("Thumbprint") ? thumbnailQuality() : pictureQuality();
    return std::clamp(quality, 0, 100);
}
bool ProgramSettings::dateSave() const { return readInt(Database, "DateSave", 0) == 1; }

int ProgramSettings::paperTypeIndex() const { return readInt(PageLayout, "Index", 0); }
platform::Status ProgramSettings::writePaperTypeIndex(int index) { return writeInt(PageLayout, "Index", index); }
QString ProgramSettings::currentLayout() const
{
    // Uses the default maxChars of 0, while paperTypeLayout passes 63.
    return readText(PageLayout, "CurrentLayout", QStringLiteral("0,0,0,0,0,0,0,0"));
}
platform::Status ProgramSettings::writeCurrentLayout(const QString& layout)
{
    return m_ini.writeString(Name(PageLayout), QStringLiteral("CurrentLayout"), layout);
}
QString ProgramSettings::paperTypeLayout(const QString& key) const
{
    // The key is the caller's QString, so ProfileFile is called directly; a missing key gives
    // eight zeros.
    return m_ini.readString(Name(PageLayout), key, QStringLiteral("0,0,0,0,0,0,0,0"), 63);
}

MagstripeKeys ProgramSettings::magstripe() const
{
    MagstripeKeys keys;
    // The three general keys repeat the struct's defaults as literals; the per-track keys below
    // fall back to the struct's own arrays.
    keys.isoMagstripe = readInt(Magstripe, "ISOMagstripe", 1);
    keys.assumeSettings = readInt(Magstripe, "AssumeMagstripeSettings", 0);
    keys.fieldSeparator = readInt(Magstripe, "FieldSeperator", 1);
    for (int t = 0; t < 3; ++t) {
        const QString track = QStringLiteral("Track%1").arg(t + 1);
        // Index t holds track t + 1, so keys Track1BPI, Track1LRC and Track1Sentinels land at
        // index 0.
        keys.bpi[t] = m_ini.readInt(Name(Magstripe), track + QStringLiteral("BPI"), keys.bpi[t]);
        keys.lrc[t] = m_ini.readInt(Name(Magstripe), track + QStringLiteral("LRC"), keys.lrc[t]);
        keys.sentinels[t] = m_ini.readString(Name(Magstripe), track + QStringLiteral("Sentinels"), keys.sentinels[t]);
    }
    return keys;
}

BarcodeKeys ProgramSettings::barcode() const
{
    // A default-built BarcodeKeys supplies each fallback; bearers is read as a number and counts
    // as on when it is not 0.
    const BarcodeKeys d;
    return BarcodeKeys{readInt("BarCode", "BarcodePrefix", d.prefix), readInt("BarCode", "BarcodeNumDigits", d.numDigits),
                       readInt("BarCode", "Reduction", d.reduction), readInt("BarCode", "BarcodeBearers", 0) != 0};
}

int ProgramSettings::fontPlus() const { return readInt("Privilege", "FontPlus", 0); }

CardSectionKeys ProgramSettings::cardSection(const QString& section) const
{
    // The section is the caller's card section name, so both keys are read directly; the photo
    // directory is cut to 127 characters.
    return CardSectionKeys{m_ini.readInt(section, QStringLiteral("SpecialSectionActive"), 0) != 0,
                           m_ini.readString(section, QStringLiteral("PhotoDirectory"), QString(), 127)};
}

WindowPlacement ProgramSettings::windowPlacement() const
{
    const WindowPlacement d;
    // Each field falls back to the WindowPlacement default, so an empty section gives 0,0,640,480
    // with flag 0 and show command 5.
    return WindowPlacement{readInt(WndStatus, "LEFT", d.left), readInt(WndStatus, "TOP", d.top),
                           readInt(WndStatus, "RIGHT", d.right), readInt(WndStatus, "BOTTOM", d.bottom),
                           readInt(WndStatus, "FLAG", d.flag), readInt(WndStatus, "SHOWCMD", d.showCommand)};
}

platform::Status ProgramSettings::writeWindowPlacement(const WindowPlacement& p)
{
    return m_ini.edit([&](platform::ProfileEdit& edit) {
        const QString section = Name(WndStatus);
        // All six keys go through one edit call as decimal text, with FLAG and SHOWCMD first.
        edit.writeString(section, QStringLiteral("FLAG"), QString::number(p.flag));
        edit.writeString(section, QStringLiteral("SHOWCMD"), QString::number(p.showCommand));
        edit.writeString(section, QStringLiteral("LEFT"), QString::number(p.left));
        edit.writeString(section, QStringLiteral("TOP"), QString::number(p.top));
        edit.writeString(section, QStringLiteral("RIGHT"), QString::number(p.right));
        edit.writeString(section, QStringLiteral("BOTTOM"), QString::number(p.bottom));
    });
}

DealerDetails ProgramSettings::dealer() const
{
    const DealerDetails d = DefaultDealer();
    // Each line falls back on its own, so a section with only CompanyName keeps the other five
    // default lines.
    return DealerDetails{readText(Custom, "CompanyName", d.companyName), readText(Custom, "Address1", d.address1),
                         readText(Custom, "Address2", d.address2), readText(Custom, "TelFax", d.telFax),
                         readText(Custom, "Email", d.email), readText(Custom, "WebPage", d.webPage)};
}

} // namespace settings
