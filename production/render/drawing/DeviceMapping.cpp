/*
 * Builds object rectangles in y-up thousandths of an inch and maps them onto a paint device. Each
 * axis is scaled by dpi / 1000, falling back to 96 dpi when the resolution is not positive.
 */
#include "render/drawing/DeviceMapping.h"

#include <QPaintDevice>

#include <algorithm>
#include <cstdlib>

namespace render {

ThouRect ObjectRect(int x0, int y0, int left, int top, int width, int height)
{
    // Y is negated to make the axis point up. Example: y0 + top = 200 gives top -200, which lies
    // above the bottom.
    return ThouRect{x0 + left, -(y0 + top), x0 + left + width, -(y0 + top + height)};
}

int RoundedCornerRadius(const ThouRect& rect)
{
    return std::max((std::abs(rect.right) - std::abs(rect.left)) / 10, 1);
}

DeviceMapping::DeviceMapping(const QPaintDevice& device)
    : DeviceMapping(device.logicalDpiX(), device.logicalDpiY())
{
}

DeviceMapping::DeviceMapping(double dpiX, double dpiY)
    : m_scaleX((dpiX > 0 ? dpiX : 96.0) / 1000.0)
    , m_scaleY((dpiY > 0 ? dpiY : 96.0) / 1000.0)
{
}

QRectF DeviceMapping::toDevice(const ThouRect& rect) const
{
    const QPointF a = toDevice(rect.left, rect.top);
    const QPointF b = toDevice(rect.right, rect.bottom);
    // Corners are sorted because negating y swaps top and bottom; sorting keeps the QRectF size
    // positive.
    return QRectF(QPointF(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                  QPointF(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

} // namespace render
