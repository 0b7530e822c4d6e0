/*
 * Tracks a metafile's window and viewport as records change them and turns them into a transform.
 * apply and the setters take only nonzero, finite extents, so the divisions in toViewport have
 * usable divisors. The set flags change only through apply, never through setWindow or
 * setViewport.
 */
#include "platform/metafile/WmfMapping.h"

#include <cmath>

namespace platform {

namespace {

constexpr int kMapText = 1;
constexpr int kMapIsotropic = 7;
constexpr int kMapAnisotropic = 8;

bool Usable(QSizeF extent)
{
    return extent.width() != 0 && extent.height() != 0 && std::isfinite(extent.width())
        && std::isfinite(extent.height());
}

// Scales an extent by num/den per axis, as the scale records do; a zero
// denominator leaves the axis unchanged.
QSizeF Scaled(QSizeF extent, const WmfRecord& r)
{
    // Parameters: yDenom, yNum, xDenom, xNum.
    const double yDen = r.i16(0), yNum = r.i16(1), xDen = r.i16(2), xNum = r.i16(3);
    // Example: width 100 with xNum 3 and xDen 2 becomes 150.
    return QSizeF(xDen != 0 ? extent.width() * xNum / xDen : extent.width(),
                  yDen != 0 ? extent.height() * yNum / yDen : extent.height());
}

} // namespace

void WmfMapping::setWindow(QPointF origin, QSizeF extent)
{
    m_windowOrg = origin;
    if (Usable(extent))
        m_windowExt = extent;
}

void WmfMapping::setViewport(QPointF origin, QSizeF extent)
{
    m_viewportOrg = origin;
    if (Usable(extent))
        m_viewportExt = extent;
}

bool WmfMapping::apply(const WmfRecord& r)
{
    // Point parameters are stored y first.
    const QPointF point(r.i16(1), r.i16(0));
    const QSizeF size(r.i16(1), r.i16(0));
    switch (r.function) {
    // Other modes are ignored, yet the record still counts as handled.
    case wmf::SetMapMode:
        switch (r.u16(0)) {
        case kMapText:
            m_mode = Mode::Text;
            break;
        case kMapIsotropic:
            m_mode = Mode::Isotropic;
            break;
        case kMapAnisotropic:
            m_mode = Mode::Anisotropic;
            break;
        default:
            break;
        }
        return true;
    case wmf::SetWindowOrg:
        m_windowOrg = point;
        return true;
    case wmf::SetWindowExt:
        if (Usable(size)) {
            m_windowExt = size;
            // An unusable extent leaves both the extent and the flag unchanged.
            m_windowExtentSet = true;
        }
        return true;
    case wmf::SetViewportOrg:
        m_viewportOrg = point;
        // Setting only the viewport origin also counts as setting the viewport.
        m_viewportSet = true;
        return true;
    case wmf::SetViewportExt:
        if (Usable(size)) {
            m_viewportExt = size;
            m_viewportSet = true;
        }
        return true;
    case wmf::OffsetWindowOrg:
        m_windowOrg += point;
        return true;
    case wmf::OffsetViewportOrg:
        m_viewportOrg += point;
        return true;
    case wmf::ScaleWindowExt:
        // A scale giving a zero or non-finite extent, such as a numerator of 0, is ignored.
        if (const QSizeF s = Scaled(m_windowExt, r); Usable(s))
            m_windowExt = s;
        return true;
    case wmf::ScaleViewportExt:
        if (const QSizeF s = Scaled(m_viewportExt, r); Usable(s))
            m_viewportExt = s;
        return true;
    default:
        return false;
    }
}

QTransform WmfMapping::toViewport() const
{
    // Text mode keeps scale 1, so only origins shift: window origin (10, 0) with viewport origin
    // (0, 0) maps logical x 10 to 0.
    double sx = 1, sy = 1;
    if (m_mode != Mode::Text) {
        sx = m_viewportExt.width() / m_windowExt.width();
        sy = m_viewportExt.height() / m_windowExt.height();
        // Both axes take the smaller magnitude, each keeping its sign: viewport 200 × -50 over
        // window 100 × 100 gives 2 and -0.5, then 0.5 and -0.5.
        if (m_mode == Mode::Isotropic) {
            if (std::abs(sx) < std::abs(sy))
                sy = std::copysign(std::abs(sx), sy);
            else
                sx = std::copysign(std::abs(sy), sx);
        }
    }
    // v = (l - windowOrg) * s + viewportOrg
    return QTransform(sx, 0, 0, sy, m_viewportOrg.x() - m_windowOrg.x() * sx,
                      m_viewportOrg.y() - m_windowOrg.y() * sy);
}

} // namespace platform
