#include "render/barcodes/BarcodeRenderer.h"

namespace render {

platform::Status DrawBarcode(QPainter&, const QRectF&, const BarcodeSymbol&)
{
    return platform::Fail(QStringLiteral("Barcodes cannot be drawn yet."));
}

} // namespace render
