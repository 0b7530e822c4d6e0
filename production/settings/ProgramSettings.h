#pragma once

#include "platform/core/ProfileFile.h"
#include "platform/core/Result.h"

#include <QString>

#include <array>
#include <optional>

// The program ini (Ini/Velkarion.ini) as typed values. Every read opens the
// file afresh and falls back to the key's default; writers change one key (or
// one group of keys) at once.
namespace settings {

// Main window placement in screen pixels (section WNDSTATUS).
struct WindowPlacement {
    int left = 0;
    int top = 0;
    int right = 640;
    int bottom = 480;
    int flag = 0;
    int showCommand = 5;   // 5 shown normally, 3 maximised, 2 minimised
    friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

// The dealer lines of the About box (section Custom).
struct DealerDetails {
    QString companyName;
    QString address1;
    QString address2;
    QString telFax;
    QString email;
    QString webPage;
};

enum class KeyModifier { None, Shift, Ctrl };

// The function-key macros: F1 to F9 plain, with Shift and with Ctrl (section
// FunctionKey, at most 99 characters each).
struct FunctionKeyMacros {
    static constexpr int Keys = 9;
    std::array<QString, Keys> plain;
    std::array<QString, Keys> shift;
    std::array<QString, Keys> ctrl;

    // key 1 to 9.
    QString& text(KeyModifier modifier, int key);
    const QString& text(KeyModifier modifier, int key) const;
    friend bool operator==(const FunctionKeyMacros&, const FunctionKeyMacros&) = default;
};

// The key of a macro: "F3", "ShiftF3", "CtrlF3".
QString FunctionKeyName(KeyModifier modifier, int key);

// The four numbers of PrinterSettings; the first two are the printer offsets
// in millimetres.
struct PrinterSettings {
    std::array<int, 4> values{};
};

// The per-track settings of section Magstripe (track 1 to 3 at index 0 to 2).
struct MagstripeKeys {
    int isoMagstripe = 1;
    int assumeSettings = 0;
    int fieldSeparator = 1;
    std::array<int, 3> bpi{210, 75, 210};
    std::array<int, 3> lrc{7, 5, 5};
    std::array<QString, 3> sentinels{QStringLiteral("%,?,^"), QStringLiteral(";,?,="), QStringLiteral(";,?,=")};
};

// The keys of section BarCode.
struct BarcodeKeys {
    int prefix = -1;             // BarcodePrefix: not -1 puts this number in front of a serial
    int numDigits = -1;          // BarcodeNumDigits: above 0 zero-pads all-digit values to this length
    int reduction = 0;           // Reduction: bar width reduction, percent
    bool bearers = false;        // BarcodeBearers != 0: bearer bars
};

// The keys a card design may have in its own section (card name + ".info")
// of the program ini.
struct CardSectionKeys {
    bool specialSectionActive = false;   // SpecialSectionActive != 0
    QString photoDirectory;              // PhotoDirectory, at most 127 characters
};

// Serial start and increment of the program (section Serial); empty or not a
// number: nullopt.
struct SerialKeys {
    std::optional<long long> start;
    std::optional<long long> inc;
};

// The shutter mode keys of photo slot 1 (A) and 2 (B).
QString ShutterModeKey(int slot);
// The camera keys of photo slot 1 (A) and 2 (B).
QString CameraKey(int slot);

// The leading decimal number of a text after blanks ("12ab" 12, "-3" -3);
// nullopt when it does not begin with one.
std::optional<long long> LeadingNumber(const QString& text);

class ProgramSettings {
public:
    explicit ProgramSettings(const QString& programIniPath);

    const QString& path() const { return m_ini.path(); }

    // General
    QString lastCard() const;                      // LastDB, at most 128 characters
    platform::Status writeLastCard(const QString& cardName);
    int lastSearchColumn() const;                  // LastDbSettings, 0
    platform::Status writeLastSearchColumn(int column);
    int fileImportType() const;                    // FileImportType, 0
    int shutterMode(int slot) const;               // ShutterModeA/B, 1
    platform::Status writeShutterMode(int slot, int mode);
    int basicPrintMode() const;                    // BasicPrintMode: 0 save and print, 1 save only
    platform::Status writeBasicPrintMode(int mode);
    bool downloadLastPhoto() const;                // AdLastPict != 0
    int thumbnailQuality() const;                  // ThumbnailComp, 90
    bool printBlackPhotos() const;                 // PrtBlackPhoto != 0 (1)
    platform::Status writeFileImportType(int type);
    // Bold: the weight step of bold text (0 to 3); 2, or 0 with
    // BackwardsCompPrinting.
    int bold() const;

    // Print
    int printMode() const;                         // PrintMode, 0
    platform::Status writePrintMode(int mode);
    PrinterSettings printerSettings() const;       // "0,0,0,0"; read as far as the numbers go, the rest 0
    int printSide() const;                         // PrintSide, 3
    int bureau() const;                            // Bureau, 0
    bool tempCard() const;                         // TempCard == 1
    bool tempText() const;                         // TempText == 1
    bool dualStation() const;                      // DualStation != 0
    bool preview() const;                          // Preview != 0
    platform::Status writePreview(bool preview);
    bool backwardsCompatiblePrinting() const;      // BackwardsCompPrinting != 0
    bool ignoreDatePrintFormat() const;            // IgnoreDatePrintFormat != 0 (1)
    int pauseAfter() const;                        // PauseAfter, -2
    platform::Status writePauseAfter(int cards);
    int printTime() const;                         // PrintTime, -2
    platform::Status writePrintTime(int seconds);

    // Serial
    SerialKeys serial() const;
    platform::Status writeSerial(long long start, long long inc);   // "%ld" each

    // FunctionKey
    FunctionKeyMacros functionKeys() const;
    platform::Status writeFunctionKeys(const FunctionKeyMacros& macros);

    // CameraInfo
    int cameraKind(int slot) const;                // CameraA/B, -1
    platform::Status writeCameraKind(int slot, int kind);

    // Database
    int compression() const;                       // Compression, 90; 0 counts as 90
    bool lockCompression() const;                  // LockCompression == 1
    int pictureQuality() const;                    // 90 when locked, else compression()
    // The JPEG quality (0 to 100) a photo object of this caption is saved
    // with: ThumbnailComp for "Thumbprint", else pictureQuality().
    int photoQuality(const QString& caption) const;
    bool dateSave() const;                         // DateSave == 1

    // PageLayout
    int paperTypeIndex() const;                    // Index, 0
    platform::Status writePaperTypeIndex(int index);
    QString currentLayout() const;                 // CurrentLayout, "0,0,0,0,0,0,0,0"
    platform::Status writeCurrentLayout(const QString& layout);
    QString paperTypeLayout(const QString& key) const;   // at most 63 characters

    // Magstripe, BarCode
    MagstripeKeys magstripe() const;
    BarcodeKeys barcode() const;

    // Privilege
    int fontPlus() const;                          // FontPlus, hundredths of a point, 0

    // The card's own section (card name + ".info")
    CardSectionKeys cardSection(const QString& section) const;

    // WNDSTATUS
    WindowPlacement windowPlacement() const;
    platform::Status writeWindowPlacement(const WindowPlacement& placement);

    // Custom
    DealerDetails dealer() const;

private:
    int readInt(const char* section, const char* key, int defaultValue) const;
    QString readText(const char* section, const char* key, const QString& defaultValue, int maxChars = 0) const;
    platform::Status writeInt(const char* section, const char* key, long long value);

    platform::ProfileFile m_ini;
};

// The dealer lines shown when section Custom has none.
DealerDetails DefaultDealer();

} // namespace settings
