#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The designer's fixed tables: card sizes and the surface scale, label sheets,
// barcode symbologies, database driver families and the save formats offered.
namespace editor {

// ---- units -----------------------------------------------------------------

// The card's top-left corner on the surface, pixels.
constexpr int CardOriginX = 31;
constexpr int CardOriginY = 29;

// Surface scale in pixels per millimetre: 340 / height, or 609 / width when
// the width at that scale would round to 610 pixels or more.
double SurfaceScale(double widthMm, double heightMm);
// Pixels per 1/16 inch.
inline double ImperialStep(double scale) { return scale * 1.5875; }
// The card's right and bottom edges on the surface, pixels.
int CardRightEdge(double scale, double widthMm);
int CardBottomEdge(double scale, double heightMm);

// ---- card sizes --------------------------------------------------------------

enum class CardSizeKind { Credit, Business, Pvc, Avery, User };
QString CardSizeKindString(CardSizeKind kind);   // "credit", "business", …
std::optional<CardSizeKind> CardSizeKindFromString(const QString& text);

struct CardSizeInfo {
    CardSizeKind kind;
    QString menuText;   // "Credit Card"
    int widthMm, heightMm;
};
// The three fixed sizes (credit, business, PVC).
const std::vector<CardSizeInfo>& FixedCardSizes();

struct LabelSheet {
    QString name;
    int widthMm, heightMm;
};
// The 48 label sheets in list order.
const std::vector<LabelSheet>& LabelSheets();

// ---- barcodes --------------------------------------------------------------

enum class CheckDigitMode { None = 0, Always = 1, UserChoice = 2 };
struct Symbology {
    int index;
    QString name;   // empty: not offered
    CheckDigitMode mode;
};
// Indexes 0 to 50.
const std::vector<Symbology>& Symbologies();

// ---- database kinds ----------------------------------------------------------

enum class DriverFamily { Access11, Access20, Access95, Access97, Dbase, FoxPro, Paradox };
// Availability set at start: Access 95/97, dBASE and FoxPro on.
bool DriverAvailable(DriverFamily family);

struct SaveFormat {
    QString shown;   // "Access 95"
    QString kind;    // "Access95"
};
// The formats the save dialog offers, in order.
std::vector<SaveFormat> OfferedSaveFormats();
// Shown text to kind ("Paradox" included); any other text is "Access95".
QString KindForShownFormat(const QString& shown);

// ---- limits ------------------------------------------------------------------

constexpr int MaxObjects = 64;
constexpr int MaxUserFields = 64;
constexpr int MaxLabels = 99;
constexpr int MaxGraphics = 99;
constexpr int MaxBarcodes = 99;
constexpr int MaxPhotos = 2;

} // namespace editor
