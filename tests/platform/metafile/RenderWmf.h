#pragma once

#include "platform/core/Result.h"

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSize>

namespace wmftest {

struct Rendered {
    QImage image;
    platform::Status status;
};

// Plays a metafile onto a white RGB32 image of the given size, into target
// (the whole image when target is empty).
Rendered RenderWmf(const QByteArray& file, QSize size = {100, 100}, QRectF target = {});

QByteArray ReadFixture(const QString& name);

// True when the pixel is within tolerance of the colour on every channel.
bool Near(QRgb pixel, QColor expected, int tolerance = 40);

// Pixels in rect that are clearly darker than white (text ink).
int InkIn(const QImage& image, QRect rect);

// Every pixel white: nothing was drawn.
bool AllWhite(const QImage& image);

} // namespace wmftest
