/*
 * Encodes a barcode symbol with zint and paints it. EncodeSymbol chains PrepareBarcode,
 * ZintRequestFor and Encode and stops at the first failure. CheckBarcode runs only that chain, so
 * a symbol can be tested without painting. DrawBarcode scales zint's vector rectangles into the
 * target, optionally keeps a text line below the bars, and narrows the bars by the symbol's
 * reduction.
 */
#include "render/barcodes/BarcodeRenderer.h"

#include "render/barcodes/BarcodePreparation.h"
#include "render/barcodes/Symbology.h"
#include "render/barcodes/ZintMapping.h"

#include <QColor>
#include <QFontMetricsF>
#include <QPainter>

#include <zint.h>

#include <algorithm>
#include <memory>

namespace render {

namespace {

constexpr int kMaxReduction = 90;
constexpr int kBearerModules = 3;   // bearer bar thickness in modules

struct ZintDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};
using ZintSymbol = std::unique_ptr<zint_symbol, ZintDeleter>;

// zint's error text without its "Error 123: " number.
QString ZintReason(const zint_symbol& s)
{
    // Text that begins with "Error " loses everything up to and including the first ": "; any
    // other text is returned unchanged.
    QString text = QString::fromUtf8(s.errtxt);
    const qsizetype colon = text.indexOf(QLatin1String(": "));
    if (text.startsWith(QLatin1String("Error ")) && colon > 0)
        text = text.mid(colon + 2);
    return text;
}

platform::Result<ZintSymbol> Encode(int type, const ZintRequest& request, bool bearers)
{
    ZintSymbol s(ZBarcode_Create());
    if (!s)
        return platform::Fail(QStringLiteral("Out of memory drawing the barcode."));
    s->symbology = request.symbology;
    s->input_mode = request.inputMode;
    s->option_2 = request.option2;
    // zint's own human-readable text is turned off; DrawHumanReadable draws the line from s.text
    // instead.
    s->show_hrt = 0;
    s->output_options = BARCODE_QUIET_ZONES;
    // Bearer bars are drawn only when both the symbol asks for them and the request allows them,
    // three modules thick.
    if (bearers && request.takesBearers) {
        s->output_options |= BARCODE_BIND;
        s->border_width = kBearerModules;
    }
    const int rc = ZBarcode_Encode_and_Buffer_Vector(s.get(), reinterpret_cast<const unsigned char*>(request.data.constData()),
                                                     int(request.data.size()), 0);
    // Return codes below ZINT_ERROR are warnings and still give a symbol.
    if (rc >= ZINT_ERROR) {
        const QString what = rc == ZINT_ERROR_TOO_LONG ? QStringLiteral("data is too long")
                                                      : QStringLiteral("data cannot be drawn");
        return platform::Fail(QStringLiteral("'%1' barcode %2: %3").arg(SymbologyName(type), what, ZintReason(*s)));
    }
    // A successful encode without a drawable vector is still a failure, so DrawBarcode can rely on
    // the vector.
    if (!s->vector || s->vector->width <= 0 || s->vector->height <= 0)
        return platform::Fail(QStringLiteral("'%1' barcode data gives no symbol.").arg(SymbologyName(type)));
    return s;
}

struct EncodedSymbol {
    ZintSymbol zint;
    bool fixedProportions = false;
};

platform::Result<EncodedSymbol> EncodeSymbol(const BarcodeSymbol& symbol)
{
    auto prepared = PrepareBarcode(symbol.type, symbol.data, symbol.checkDigit, symbol.start, symbol.stop);
    if (!prepared.ok())
        return platform::Fail(prepared.error());
    auto request = ZintRequestFor(symbol.type, prepared.value());
    if (!request.ok())
        return platform::Fail(request.error());
    auto encoded = Encode(symbol.type, request.value(), symbol.bearers);
    if (!encoded.ok())
        return platform::Fail(encoded.error());
    return EncodedSymbol{std::move(encoded).value(), request->fixedProportions};
}

// The line under the bars: the text zint made of the data (check digits and
// Codabar start and stop characters included).
void DrawHumanReadable(QPainter& painter, const QRectF& line, const QFont& font, const zint_symbol& s,
                       const QColor& colour)
{
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(line, Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip,
                     QString::fromUtf8(reinterpret_cast<const char*>(s.text)));
}

} // namespace

platform::Status CheckBarcode(const BarcodeSymbol& symbol)
{
    auto encoded = EncodeSymbol(symbol);
    if (!encoded.ok())
        return platform::Fail(encoded.error());
    return {};
}

platform::Status DrawBarcode(QPainter& painter, const QRectF& target, const BarcodeSymbol& symbol)
{
    auto encoded = EncodeSymbol(symbol);
    if (!encoded.ok())
        return platform::Fail(encoded.error());

    // An empty target still has its data checked above, but nothing is painted and the call
    // succeeds.
    QRectF area = target.normalized();
    if (area.width() <= 0 || area.height() <= 0)
        return {};
    QRectF textLine;
    if (symbol.textFont) {
        // The text line takes the font's height, but never more than half the area, and the bars
        // get the rest above it.
        const double lineHeight = std::min(QFontMetricsF(*symbol.textFont).height(), area.height() / 2);
        textLine = QRectF(area.left(), area.bottom() - lineHeight, area.width(), lineHeight);
        area.setBottom(textLine.top());
    }
    const zint_vector& v = *encoded->zint->vector;
    double sx = area.width() / v.width;
    double sy = area.height() / v.height;
    QPointF origin = area.topLeft();
    // Fixed proportions use one scale, centred in the area. For an area of 200×100 and a vector of
    // 100×20, sx = 2 and sy = 5 both become 2, and the 200×40 symbol sits 30 down.
    if (encoded->fixedProportions) {
        sx = sy = std::min(sx, sy);
        origin += QPointF((area.width() - v.width * sx) / 2, (area.height() - v.height * sy) / 2);
    }
    // The reduction is a share of the module width taken off every bar alike,
    // so that bar-to-bar distances, which readers measure, stay as encoded.
    // The narrowest bar of a linear symbol is one module wide.
    double module = 0;
    // The module is the narrowest rectangle that is taller than it is wide, which is the thinnest
    // bar.
    for (const zint_vector_rect* r = v.rectangles; r; r = r->next)
        if (r->height > r->width && (module == 0 || r->width < module))
            module = r->width;
    // The reduction is clamped to 0–90 %. With a module of 2 units and a reduction of 20, 0.4 is
    // taken off each bar, 0.2 on each side, so bar centres stay put.
    const double shrink = module * std::clamp(symbol.reduction, 0, kMaxReduction) / 100.0;
    // Only the RGB parts of the colour are used, so the bars are opaque.
    const QColor bars(qRed(symbol.colour), qGreen(symbol.colour), qBlue(symbol.colour));

    painter.save();
    // The whole target, text line included, is whitened before the bars are drawn.
    if (symbol.temporaryCard)
        painter.fillRect(target.normalized(), Qt::white);
    // The symbologies drawn are linear and postal ones: zint gives them as
    // rectangles only (its own text strings are not used).
    for (const zint_vector_rect* r = v.rectangles; r; r = r->next) {
        double x = r->x;
        double w = r->width;
        // Only bars taller than they are wide are narrowed; wider rectangles such as bearer bars
        // keep their size.
        if (r->height > r->width) {
            x += shrink / 2;
            w -= shrink;
        }
        painter.fillRect(QRectF(origin.x() + x * sx, origin.y() + r->y * sy, w * sx, r->height * sy), bars);
    }
    // The text is drawn in the bar colour, inside the saved painter state.
    if (symbol.textFont)
        DrawHumanReadable(painter, textLine, *symbol.textFont, *encoded->zint, bars);
    painter.restore();
    return {};
}

} // namespace render
