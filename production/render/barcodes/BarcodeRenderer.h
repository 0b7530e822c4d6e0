#pragma once

#include "platform/core/Result.h"

#include <QChar>
#include <QFont>
#include <QRectF>
#include <QRgb>
#include <QString>

#include <optional>

class QPainter;

namespace render {

// One barcode as DrawCard hands it over: the prepared data and how to draw it.
struct BarcodeSymbol {
    int type = 0;             // BARTYPE, the symbology code
    QString data;             // the text to encode (after BarcodeData)
    bool checkDigit = false;  // the object asks for a check digit
    QChar start = QLatin1Char('A');   // Codabar start and stop characters
    QChar stop = QLatin1Char('C');
    QRgb colour = qRgb(0, 0, 0);       // bar colour; alpha is ignored
    // Bar width reduction, percent of the module width (0 to 90; values
    // outside are taken as the nearer bound): every vertical bar, narrow or
    // wide, loses the same width, keeping its centre, so the distances from
    // bar edge to bar edge that readers measure stay true.
    int reduction = 0;
    bool bearers = false;     // horizontal bearer bars above and below the bars
    // A temporary card is printed: the symbol gets an opaque white
    // background over the whole target, so the temporary-card text drawn
    // under the objects cannot run through the bars and quiet zones.
    bool temporaryCard = false;
    // The human-readable text is drawn under the bars, in the bar colour, in
    // this font (its size in painter units); the bars give up the text's
    // line height. None: bars only.
    std::optional<QFont> textFont;
};

// Draws the symbol into target (painter coordinates, y pointing down):
// quiet zones inside the rectangle, bars stretched to its height and the
// modules to its width (postal codes keep their proportions and are centred).
// Human-readable text only with symbol.textFont. Data the symbology cannot
// hold, or a symbology that cannot be drawn, is refused with the operator's
// message and nothing is drawn.
platform::Status DrawBarcode(QPainter& painter, const QRectF& target, const BarcodeSymbol& symbol);

// Whether DrawBarcode would draw the symbol: the same preparation and
// encoding, the same message when refused, nothing drawn.
platform::Status CheckBarcode(const BarcodeSymbol& symbol);

} // namespace render
