#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>

#include <cstdint>

class QPaintDevice;

namespace render {

// A rectangle in the card's logical units: thousandths of an inch with the
// y axis pointing up, so top is above bottom when top > bottom.
struct ThouRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The object rectangle for an object at (left, top) of size width × height
// on a card side whose top-left corner is (x0, y0) (y down):
// left x0 + left, right x0 + left + width, top -(y0 + top),
// bottom -(y0 + top + height).
ThouRect ObjectRect(int x0, int y0, int left, int top, int width, int height);

// The corner radius of a rounded rectangle, both ways: (|right| − |left|) / 10,
// at least 1.
int RoundedCornerRadius(const ThouRect& rect);

// Maps the 0.001-inch, y-up logical units onto a paint device's own
// coordinates (y down), from the device's logical resolution.
class DeviceMapping {
public:
    explicit DeviceMapping(const QPaintDevice& device);
    DeviceMapping(double dpiX, double dpiY);

    double dpiX() const { return m_scaleX * 1000.0; }
    double dpiY() const { return m_scaleY * 1000.0; }

    QPointF toDevice(double x, double y) const { return QPointF(x * m_scaleX, -y * m_scaleY); }
    // Normalised: the device rectangle's top is the logical rectangle's
    // upper edge.
    QRectF toDevice(const ThouRect& rect) const;
    // Lengths in logical units as device units.
    double lengthX(double thou) const { return thou * m_scaleX; }
    double lengthY(double thou) const { return thou * m_scaleY; }

private:
    double m_scaleX = 0.096;
    double m_scaleY = 0.096;
};

// A Windows RGB value (red in the low byte) as a colour.
inline QColor ColourOf(uint32_t windowsRgb)
{
    return QColor(static_cast<int>(windowsRgb & 0xFF), static_cast<int>((windowsRgb >> 8) & 0xFF),
                  static_cast<int>((windowsRgb >> 16) & 0xFF));
}

} // namespace render
