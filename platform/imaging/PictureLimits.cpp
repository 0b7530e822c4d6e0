/*
 * Checks the size a picture's header claims against the pixel limit.
 */
#include "platform/imaging/PictureLimits.h"

#include <QString>

namespace platform {

Status CheckPictureSize(qint64 width, qint64 height)
{
    // Dividing instead of multiplying keeps the product from overflowing: 10,000 × 10,000 passes,
    // 10,001 × 10,000 fails.
    if (width <= 0 || height <= 0 || width > MaxPicturePixels / height)
        return Fail(QStringLiteral("the picture is too large (%1 × %2 pixels; at most %3 million pixels are read)")
                        .arg(width)
                        .arg(height)
                        .arg(MaxPicturePixels / 1'000'000));
    return {};
}

} // namespace platform
