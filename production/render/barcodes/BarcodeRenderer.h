#pragma once

#include "platform/core/Result.h"

#include <QChar>
#include <QRectF>
#include <QRgb>
#include <QString>

class QPainter;

namespace render {

// One barcode as DrawCard hands it over: the prepared data and how to draw it.
struct BarcodeSymbol {
    int type = 0;             // BARTYPE, the symbology code
    QString data;             // the text to encode (after BarcodeData)
    bool checkDigit = false;  // the object asks for a check digit
    QChar start = QLatin1Char('A');   // Codabar start and stop characters
    QChar stop = QLatin1Char('C');
    QRgb colour = qRgb(0, 0, 0);       // bar colour
    int reduction = 0;        // bar width reduction, percent
    bool bearers = false;
    bool temporaryCard = false;   // white bars while a temporary card is printed
};

// Draws the symbol into target (painter coordinates, y pointing down). Data
// the symbology cannot hold is refused with a message and nothing drawn.
platform::Status DrawBarcode(QPainter& painter, const QRectF& target, const BarcodeSymbol& symbol);

} // namespace render
