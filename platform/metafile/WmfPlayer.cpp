#include "platform/metafile/WmfPlayer.h"

namespace platform {

Status PlayWmf(QPainter&, const QRectF&, const QByteArray&)
{
    return Fail(QStringLiteral("Metafiles cannot be drawn yet."));
}

} // namespace platform
