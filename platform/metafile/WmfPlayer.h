#pragma once

#include "platform/core/Result.h"

#include <QByteArray>
#include <QRectF>

class QPainter;

namespace platform {

// Plays a Windows metafile (".wmf", placeable or not) into a rectangle of
// the painter's device. target is in the painter's current coordinates with
// y pointing down; the metafile's window is mapped onto it. A malformed file
// draws nothing, fails with a message and never crashes.
Status PlayWmf(QPainter& painter, const QRectF& target, const QByteArray& file);

} // namespace platform
