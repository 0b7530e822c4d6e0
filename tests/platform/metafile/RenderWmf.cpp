/*
 * Test helpers that play a metafile with PlayWmf onto a fresh white image, then inspect it:
 * reading fixtures, colour closeness within a tolerance, counting dark pixels and checking that
 * nothing was drawn.
 */
#include "tests/platform/metafile/RenderWmf.h"

#include "platform/metafile/WmfPlayer.h"

#include <QFile>
#include <QPainter>

namespace wmftest {

Rendered RenderWmf(const QByteArray& file, QSize size, QRectF target)
{
    Rendered out{QImage(size, QImage::Format_RGB32), {}};
    // The white fill is what AllWhite and the expected-white checks rely on for anything left
    // undrawn.
    out.image.fill(Qt::white);
    QPainter painter(&out.image);
    out.status = platform::PlayWmf(painter, target.isEmpty() ? QRectF(QPointF(0, 0), size) : target,
                                   file);
    return out;
}

QByteArray ReadFixture(const QString& name)
{
    QFile file(QStringLiteral(VELK_FIXTURES "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool Near(QRgb pixel, QColor expected, int tolerance)
{
    return qAbs(qRed(pixel) - expected.red()) <= tolerance
        && qAbs(qGreen(pixel) - expected.green()) <= tolerance
        && qAbs(qBlue(pixel) - expected.blue()) <= tolerance;
}

int InkIn(const QImage& image, QRect rect)
{
    int ink = 0;
    // Clipped to the image, so a rectangle reaching outside counts only visible pixels.
    rect &= image.rect();
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ++ink;
    return ink;
}

bool AllWhite(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return false;
    return true;
}

} // namespace wmftest
