/*
 * Replays metafile records onto a QPainter while keeping a copy of the device context: the
 * mapping, the selected pen, brush and font, colours, modes, the current position and the clip.
 * play() pulls records from WmfRecordReader and hands each to dispatch(), which first lets the
 * mapping take the record and otherwise routes it to a state setter, the object table or a drawing
 * routine. Drawing routines map logical coordinates through toPainter(), then build a path or
 * image and pass it through drawPath(), patBlt() or drawImage(). The constructor opens two painter
 * save levels and the destructor closes both, so the caller's painter state comes back intact. The
 * clip lives in the inner level, which applyClip() rebuilds.
 */
#include "platform/metafile/WmfPlayback.h"

#include "platform/metafile/DibDecoder.h"
#include "platform/metafile/WmfRecordReader.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QPaintEngine>

#include <cmath>
#include <tuple>
#include <utility>

namespace platform {

namespace {

// Deeper nesting than this is taken for a damaged file.
constexpr size_t kMaxSavedStates = 1024;
// A clip path more complex than this is not refined further.
constexpr int kMaxClipElements = 4096;
// Primitives reaching further than this many device pixels from the origin
// are not drawn (the drawing system's own coordinate range is 2^27).
constexpr double kDeviceLimit = double(1 << 27);
// Font height used for a height of 0, in logical units.
constexpr double kDefaultFontHeight = 12;
constexpr int kProbePixelSize = 256;
constexpr int kMaxPixelSize = 2048;

constexpr int kPenNull = 5;
constexpr int kPenDash = 1;
constexpr int kPenDot = 2;
constexpr int kPenDashDot = 3;
constexpr int kPenDashDotDot = 4;

constexpr int kBrushSolid = 0;
constexpr int kBrushNull = 1;
constexpr int kBrushHatched = 2;
constexpr int kBrushDibPattern = 5;

constexpr int kRop2Black = 1;
constexpr int kRop2NotCopyPen = 4;
constexpr int kRop2Not = 6;
constexpr int kRop2XorPen = 7;
constexpr int kRop2MaskPen = 9;
constexpr int kRop2Nop = 11;
constexpr int kRop2MergePen = 15;
constexpr int kRop2White = 16;

constexpr int kAlignUpdatePosition = 0x0001;
constexpr int kAlignHorizontal = 0x0006;
constexpr int kAlignRight = 0x0002;
constexpr int kAlignCenter = 0x0006;
constexpr int kAlignVertical = 0x0018;
constexpr int kAlignBottom = 0x0008;
constexpr int kAlignBaseline = 0x0018;

constexpr quint16 kTextOpaque = 0x0002;
constexpr quint16 kTextClipped = 0x0004;

constexpr quint32 kSrcCopy = 0x00CC0020;
constexpr quint32 kNotSrcCopy = 0x00330008;
constexpr quint32 kSrcAnd = 0x008800C6;
constexpr quint32 kSrcPaint = 0x00EE0086;
constexpr quint32 kSrcInvert = 0x00660046;
constexpr quint32 kPatCopy = 0x00F00021;
constexpr quint32 kBlackness = 0x00000042;
constexpr quint32 kWhiteness = 0x00FF0062;

QColor ColorRef(quint32 value)
{
    // The colour value keeps red in the low byte, then green, then blue, and the top byte is
    // ignored; 0x00FF8000 gives red 0, green 0x80 and blue 0xFF.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

Qt::BrushStyle HatchStyle(int hatch)
{
    switch (hatch) {
    case 0:
        return Qt::HorPattern;
    case 1:
        return Qt::VerPattern;
    case 2:
        return Qt::FDiagPattern;
    case 3:
        return Qt::BDiagPattern;
    case 4:
        return Qt::CrossPattern;
    default:
        // Hatch values of 5 and above all fall back to the diagonal cross.
        return Qt::DiagCrossPattern;
    }
}

// The parametric angle, in degrees counterclockwise on a y-down surface, of
// the point where the ray from the ellipse's centre through p meets it.
double EllipseAngle(const QRectF& ellipse, QPointF p)
{
    // Both offsets are divided by the half-axes so the ellipse becomes a unit circle. For a 4×2
    // box centred at the origin and p = (2, -1), this gives dx = 1 and dy = -1, and the angle is
    // 45°.
    const QPointF c = ellipse.center();
    const double dx = (p.x() - c.x()) / (ellipse.width() / 2);
    const double dy = (p.y() - c.y()) / (ellipse.height() / 2);
    // Falls back to 0 for the centre itself, where atan2 has no direction; callers reject
    // zero-sized boxes, so the divisions above never divide by zero.
    if (dx == 0 && dy == 0)
        return 0;
    // dy is negated because y grows downward on the painter, while Qt's arc angles count
    // counterclockwise.
    return std::atan2(-dy, dx) * 180 / M_PI;
}

} // namespace

WmfPlayback::WmfPlayback(QPainter& painter, const Setup& setup)
    : m_painter(painter), m_viewportToPainter(setup.viewportToPainter),
      m_painterTransform(painter.worldTransform()),
      m_baseComposition(painter.compositionMode()),
      m_rasterOps(painter.paintEngine()
                  && painter.paintEngine()->hasFeature(QPaintEngine::RasterOpModes)),
      m_objects(size_t(qMax(0, setup.objectCount)))
{
    m_state.mapping = setup.mapping;

    // The square root of the determinant is the geometric mean of the two axis scales: 2 across
    // and 8 down gives a determinant of 16 and a scale of 4 device pixels per painter unit.
    const QTransform toDevice = painter.combinedTransform();
    const double scale = std::sqrt(std::abs(toDevice.determinant()));
    m_deviceScale = std::isfinite(scale) && scale > 0 ? scale : 1.0;
    // A large fixed square stands in for the device when there is no device or the transform
    // cannot be inverted; excluded clip rectangles are cut from this area.
    m_everything = QRectF(-1e6, -1e6, 2e6, 2e6);
    // The device rectangle is mapped back into painter units and widened by one unit on each side,
    // so that an exclusion never leaves a sliver at the edge.
    if (const QPaintDevice* device = painter.device(); device && toDevice.isInvertible())
        m_everything = toDevice.inverted()
                           .mapRect(QRectF(0, 0, device->width(), device->height()))
                           .adjusted(-1, -1, 1, 1);

    m_painter.save(); // the caller's state, restored at the end
    // applyClip() restores and re-saves this inner level, which drops the previous clip while
    // keeping the caller's clip underneath.
    m_painter.save(); // the level the clip is set on
}

WmfPlayback::~WmfPlayback()
{
    // Two restores match the two saves in the constructor, so the clip level and any pen, brush or
    // mode left by playback are dropped.
    m_painter.restore();
    m_painter.restore();
}

Status WmfPlayback::play(const QByteArray& file, qsizetype begin, qsizetype end)
{
    WmfRecordReader reader(file, begin, end);
    WmfRecord record;
    for (;;) {
        const WmfRecordReader::Step step = reader.next(record);
        if (step == WmfRecordReader::Step::End)
            break;
        // A record the reader cannot frame, or one that dispatch rejects, stops playback at once.
        // The byte position reported is the reader's position after that record, and anything
        // already drawn stays on the painter.
        if (step == WmfRecordReader::Step::Bad || dispatch(record) == Outcome::Bad)
            return Fail(QStringLiteral("The metafile has a damaged record at byte %1.")
                            .arg(reader.position()));
    }
    // Missing text is reported only after every record has played, so the shapes and bitmaps are
    // still drawn.
    if (m_textUnavailable)
        return Fail(QStringLiteral("The text of the metafile cannot be drawn without a "
                                   "graphical session."));
    return {};
}

// ---------------------------------------------------------------- mapping

QTransform WmfPlayback::toPainter() const
{
    // With Qt's row-vector convention the left factor applies first: logical to viewport by the
    // current mapping, then viewport to painter.
    return m_state.mapping.toViewport() * m_viewportToPainter;
}

QPointF WmfPlayback::map(double x, double y) const { return toPainter().map(QPointF(x, y)); }

QRectF WmfPlayback::mapRect(double left, double top, double right, double bottom) const
{
    const QTransform t = toPainter();
    return QRectF(t.map(QPointF(left, top)), t.map(QPointF(right, bottom))).normalized();
}

// Pen widths scale by the horizontal factor alone; with m11 = 0.5, a 10-unit pen becomes 5 painter
// units whatever the vertical scale is.
double WmfPlayback::penScale() const { return std::abs(toPainter().m11()); }

bool WmfPlayback::withinDevice(const QRectF& rect) const
{
    // The limit is in painter units: with 4 device pixels per unit it is 2^25. NaN and infinite
    // edges fail the isfinite tests.
    const double limit = kDeviceLimit / m_deviceScale;
    return std::isfinite(rect.left()) && std::isfinite(rect.right())
        && std::isfinite(rect.top()) && std::isfinite(rect.bottom())
        && std::abs(rect.left()) < limit && std::abs(rect.right()) < limit
        && std::abs(rect.top()) < limit && std::abs(rect.bottom()) < limit;
}

// ---------------------------------------------------------------- objects and state

void WmfPlayback::addObject(Object object)
{
    // The drawing system gives a new object the lowest free slot; with none
    // free the object is not created.
    for (auto& slot : m_objects) {
        // A full table drops the new object silently; later selections of its would-be index then
        // find nothing or an older object.
        if (!slot) {
            slot = std::move(object);
            return;
        }
    }
}

void WmfPlayback::selectObject(int index)
{
    // Indices out of range and empty slots are ignored, and so is a Placeholder, which matches
    // none of the branches below.
    if (index < 0 || size_t(index) >= m_objects.size() || !m_objects[size_t(index)])
        return;
    // The selected object is copied into the state, so deleting it later does not change the pen,
    // brush or font in use.
    const Object& object = *m_objects[size_t(index)];
    if (const auto* pen = std::get_if<Pen>(&object))
        m_state.pen = *pen;
    else if (const auto* brush = std::get_if<Brush>(&object))
        m_state.brush = *brush;
    else if (const auto* font = std::get_if<WmfFont>(&object))
        m_state.font = *font;
}

void WmfPlayback::deleteObject(int index)
{
    if (index >= 0 && size_t(index) < m_objects.size())
        m_objects[size_t(index)].reset();
}

bool WmfPlayback::saveState()
{
    // Refusing the push makes dispatch report the record as damaged.
    if (m_saved.size() >= kMaxSavedStates)
        return false;
    m_saved.push_back(m_state);
    return true;
}

void WmfPlayback::restoreState(int which)
{
    // Negative: relative to the newest saved state; positive: the state saved
    // by that save (the first is 1), dropping the newer ones.
    size_t index = 0;
    // With three saved states, -1 picks index 2 (the newest) and 1 picks index 0, dropping all
    // three. Zero and out-of-range values change nothing.
    if (which < 0 && size_t(-which) <= m_saved.size())
        index = m_saved.size() - size_t(-which);
    else if (which > 0 && size_t(which) <= m_saved.size())
        index = size_t(which) - 1;
    else
        return;
    m_state = std::move(m_saved[index]);
    m_saved.resize(index);
    // The restored state may carry a different clip, so the painter's clip is rebuilt to match it.
    applyClip();
}

void WmfPlayback::changeClip(const QRectF& rect, bool exclude)
{
    QPainterPath shape;
    shape.addRect(rect);
    QPainterPath clip;
    // Exclusion with no clip yet is cut from the device area, because subtracting needs a finite
    // shape to start from.
    if (exclude) {
        QPainterPath base;
        if (m_state.clip) {
            base = *m_state.clip;
        } else {
            base.addRect(m_everything);
        }
        clip = base.subtracted(shape);
    } else {
        clip = m_state.clip ? m_state.clip->intersected(shape) : shape;
    }
    // If the result is too complex, the earlier clip stays in place, so drawing is clipped less
    // rather than refused.
    if (clip.elementCount() > kMaxClipElements)
        return;
    // The clip is stored in painter coordinates, so later mapping changes do not move it.
    m_state.clip = clip;
    applyClip();
}

void WmfPlayback::applyClip()
{
    // The restore drops the clip set by the last call, back to the caller's; the new clip is then
    // intersected with the caller's clip, never widening it.
    m_painter.restore();
    m_painter.save();
    if (m_state.clip)
        m_painter.setClipPath(*m_state.clip, Qt::IntersectClip);
}

// ---------------------------------------------------------------- pens, brushes, raster modes

QPen WmfPlayback::currentPen() const
{
    const Pen& p = m_state.pen;
    // The low four bits hold the line style, bits 8–11 the end cap and bits 12–15 the join.
    const int style = p.style & 0x0F;
    if (style == kPenNull || m_state.rop2 == kRop2Nop)
        return Qt::NoPen;
    QColor color = p.color;
    // Black and white raster modes force the colour but keep the width and style.
    if (m_state.rop2 == kRop2Black)
        color = Qt::black;
    else if (m_state.rop2 == kRop2White)
        color = Qt::white;

    // Styled lines exist only one pixel wide; wider styled pens draw solid.
    const bool thin = p.width <= 1;
    double width = p.width * penScale();
    // Thin styled pens get width 0, a cosmetic pen, so their dashes are measured in device pixels.
    if (thin && style >= kPenDash && style <= kPenDashDotDot)
        width = 0;
    // For example, a 3-unit pen at a pen scale of 0.1 is 0.3 painter units; at 2 device pixels per
    // unit that is 0.6 pixels, so it becomes a cosmetic one-pixel pen.
    if (width * m_deviceScale < 1)
        width = 0; // one device pixel, never thinner
    QPen pen(color, width);
    if (thin) {
        switch (style) {
        case kPenDash:
            pen.setStyle(Qt::DashLine);
            break;
        case kPenDot:
            pen.setStyle(Qt::DotLine);
            break;
        case kPenDashDot:
            pen.setStyle(Qt::DashDotLine);
            break;
        case kPenDashDotDot:
            pen.setStyle(Qt::DashDotDotLine);
            break;
        default:
            break;
        }
    }
    switch (p.style & 0x0F00) {
    case 0x0100:
        pen.setCapStyle(Qt::SquareCap);
        break;
    case 0x0200:
        pen.setCapStyle(Qt::FlatCap);
        break;
    default:
        pen.setCapStyle(Qt::RoundCap);
        break;
    }
    switch (p.style & 0xF000) {
    case 0x1000:
        pen.setJoinStyle(Qt::BevelJoin);
        break;
    case 0x2000:
        pen.setJoinStyle(Qt::MiterJoin);
        break;
    default:
        pen.setJoinStyle(Qt::RoundJoin);
        break;
    }
    return pen;
}

QBrush WmfPlayback::realize(const Brush& b) const
{
    switch (b.style) {
    case kBrushNull:
        return Qt::NoBrush;
    case kBrushHatched:
        return QBrush(b.color, HatchStyle(b.hatch));
    case kBrushDibPattern: {
        // A pattern brush whose bitmap could not be kept paints with its plain colour instead.
        if (b.pattern.isNull())
            return QBrush(b.color);
        QBrush brush(b.pattern);
        // One pattern pixel per device pixel.
        brush.setTransform(QTransform::fromScale(1 / m_deviceScale, 1 / m_deviceScale));
        return brush;
    }
    default:
        return QBrush(b.color);
    }
}

QBrush WmfPlayback::currentBrush() const
{
    if (m_state.rop2 == kRop2Nop)
        return Qt::NoBrush;
    QBrush brush = realize(m_state.brush);
    // Texture brushes keep their own pixels; only plain and hatched brushes take the forced black
    // or white.
    if (brush.style() != Qt::NoBrush && brush.style() != Qt::TexturePattern) {
        if (m_state.rop2 == kRop2Black)
            brush.setColor(Qt::black);
        else if (m_state.rop2 == kRop2White)
            brush.setColor(Qt::white);
    }
    return brush;
}

void WmfPlayback::beginRop()
{
    // Without raster-op support, every mix mode draws as a plain copy.
    if (!m_rasterOps)
        return;
    switch (m_state.rop2) {
    case kRop2XorPen:
        m_painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        break;
    case kRop2MaskPen:
        m_painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        break;
    case kRop2MergePen:
        m_painter.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
        break;
    case kRop2Not:
        m_painter.setCompositionMode(QPainter::RasterOp_NotDestination);
        break;
    case kRop2NotCopyPen:
        m_painter.setCompositionMode(QPainter::RasterOp_NotSource);
        break;
    // Modes not listed here draw with the base composition; black, white and no-op are handled
    // through the pen and brush colours instead.
    default:
        break;
    }
}

void WmfPlayback::endRop() { m_painter.setCompositionMode(m_baseComposition); }

void WmfPlayback::drawPath(const QPainterPath& path, bool fill)
{
    if (path.isEmpty() || !withinDevice(path.controlPointRect()))
        return;
    const QPen pen = currentPen();
    const QBrush brush = fill ? currentBrush() : QBrush(Qt::NoBrush);
    // Nothing is drawn when both the pen and the brush are empty, so the raster mode is not
    // switched for nothing.
    if (pen.style() == Qt::NoPen && brush.style() == Qt::NoBrush)
        return;
    m_painter.setPen(pen);
    m_painter.setBrush(brush);
    // In opaque mode Qt fills the gaps of styled lines and hatch patterns with the background
    // colour.
    m_painter.setBackgroundMode(m_state.opaqueBackground ? Qt::OpaqueMode : Qt::TransparentMode);
    m_painter.setBackground(m_state.backgroundColor);
    beginRop();
    m_painter.drawPath(path);
    endRop();
}

// ---------------------------------------------------------------- dispatch

WmfPlayback::Outcome WmfPlayback::dispatch(const WmfRecord& r)
{
    // Records the mapping consumes end here, before any drawing state is touched.
    if (m_state.mapping.apply(r))
        return Outcome::Done;

    switch (r.function) {
    case wmf::SaveDc:
        // Too deep a nesting of saves counts as a damaged record and stops playback.
        return saveState() ? Outcome::Done : Outcome::Bad;
    case wmf::RestoreDc:
        restoreState(r.i16(0));
        break;
    case wmf::SetBkMode:
        // Only 1 (transparent) and 2 (opaque) are taken; other values leave the mode unchanged.
        if (r.u16(0) == 1 || r.u16(0) == 2)
            m_state.opaqueBackground = r.u16(0) == 2;
        break;
    case wmf::SetBkColor:
        m_state.backgroundColor = ColorRef(r.u32(0));
        break;
    case wmf::SetTextColor:
        m_state.textColor = ColorRef(r.u32(0));
        break;
    case wmf::SetTextAlign:
        m_state.textAlign = r.u16(0);
        break;
    case wmf::SetPolyFillMode:
        if (r.u16(0) == 1)
            m_state.fillRule = Qt::OddEvenFill;
        else if (r.u16(0) == 2)
            m_state.fillRule = Qt::WindingFill;
        break;
    case wmf::SetRop2:
        // Values outside 1–16 leave the raster mode unchanged.
        if (r.u16(0) >= 1 && r.u16(0) <= 16)
            m_state.rop2 = r.u16(0);
        break;

    case wmf::CreatePenIndirect:
        // style, width (x, y), colour
        addObject(Pen{r.u16(0), qMax(0, int(r.i16(1))), ColorRef(r.u32(3))});
        break;
    case wmf::CreateBrushIndirect:
        // style, colour, hatch
        addObject(Brush{r.u16(0), ColorRef(r.u32(1)), r.u16(3), QImage()});
        break;
    case wmf::CreateFontIndirect:
        addObject(ReadWmfFont(r));
        break;
    case wmf::DibCreatePatternBrush: {
        Outcome outcome = Outcome::Done;
        Brush brush = patternBrush(r, outcome);
        if (outcome == Outcome::Bad)
            return outcome;
        addObject(std::move(brush));
        break;
    }
    case wmf::CreatePatternBrush:
    case wmf::CreatePalette:
    case wmf::CreateRegion:
        // Unsupported objects still take a slot, so the indices of later objects match the ones
        // the records refer to.
        addObject(Placeholder{});
        break;
    case wmf::SelectObject:
        selectObject(r.u16(0));
        break;
    case wmf::DeleteObject:
        deleteObject(r.u16(0));
        break;

    case wmf::SelectClipRegion:
        // Regions are not kept; selecting one lifts the clip rather than
        // hiding what follows.
        if (m_state.clip) {
            m_state.clip.reset();
            applyClip();
        }
        break;
    case wmf::IntersectClipRect:
    case wmf::ExcludeClipRect:
        // bottom, right, top, left
        changeClip(mapRect(r.i16(3), r.i16(2), r.i16(1), r.i16(0)),
                   r.function == wmf::ExcludeClipRect);
        break;

    case wmf::MoveTo:
        m_state.position = QPointF(r.i16(1), r.i16(0));
        break;
    case wmf::LineTo: {
        const QPointF to(r.i16(1), r.i16(0));
        // The position stays logical and is mapped with the current mapping only when it is drawn.
        QPainterPath path(toPainter().map(m_state.position));
        path.lineTo(toPainter().map(to));
        drawPath(path, false);
        // The position moves even when nothing was drawn, for example with a null pen.
        m_state.position = to;
        break;
    }
    case wmf::Polyline:
        return polyline(r);
    case wmf::Polygon:
        return polygon(r);
    case wmf::PolyPolygon:
        return polyPolygon(r);
    case wmf::Rectangle: {
        QPainterPath path;
        path.addRect(mapRect(r.i16(3), r.i16(2), r.i16(1), r.i16(0)));
        drawPath(path, true);
        break;
    }
    case wmf::RoundRect: {
        // corner height, corner width, bottom, right, top, left
        QPainterPath path;
        const QTransform t = toPainter();
        path.addRoundedRect(mapRect(r.i16(5), r.i16(4), r.i16(3), r.i16(2)),
                            std::abs(r.i16(1) * t.m11()) / 2, std::abs(r.i16(0) * t.m22()) / 2);
        drawPath(path, true);
        break;
    }
    case wmf::Ellipse: {
        QPainterPath path;
        path.addEllipse(mapRect(r.i16(3), r.i16(2), r.i16(1), r.i16(0)));
        drawPath(path, true);
        break;
    }
    case wmf::Arc:
    case wmf::Pie:
    case wmf::Chord:
        arc(r);
        break;
    case wmf::TextOut:
        return textOut(r);
    case wmf::ExtTextOut:
        return extTextOut(r);
    case wmf::SetPixel: {
        // colour, y, x
        const QPointF at = map(r.i16(3), r.i16(2));
        if (withinDevice(QRectF(at, at))) {
            // A width-0 pen draws exactly one device pixel, and the pixel ignores the raster mode
            // and the selected pen.
            m_painter.setPen(QPen(ColorRef(r.u32(0)), 0));
            m_painter.drawPoint(at);
        }
        break;
    }
    case wmf::PatBlt: {
        // raster operation, height, width, y, x
        const double x = r.i16(5), y = r.i16(4);
        // Width and height are added to the corner in logical units before mapping, so negative
        // sizes still give a normalised rectangle.
        patBlt(r.u32(0), mapRect(x, y, x + r.i16(3), y + r.i16(2)));
        break;
    }
    case wmf::DibBitBlt:
    case wmf::DibStretchBlt:
    case wmf::StretchDib:
        return blit(r);
    default:
        // Unknown functions are not errors; playback goes on with the next record.
        break; // not drawn: escapes, palettes, regions, flood fills, others
    }
    return Outcome::Done;
}

// ---------------------------------------------------------------- lines and areas

WmfPlayback::Outcome WmfPlayback::polyline(const WmfRecord& r)
{
    const int count = r.u16(0);
    // The size is computed in qsizetype so the word count cannot overflow; 3 points need 7 words.
    if (!r.has(1 + 2 * qsizetype(count)))
        return Outcome::Bad;
    // Fewer than two points is not an error; nothing is drawn.
    if (count < 2)
        return Outcome::Done;
    const QTransform t = toPainter();
    QPainterPath path(t.map(QPointF(r.i16(1), r.i16(2))));
    for (int i = 1; i < count; ++i)
        path.lineTo(t.map(QPointF(r.i16(1 + 2 * i), r.i16(2 + 2 * i))));
    drawPath(path, false);
    return Outcome::Done;
}

WmfPlayback::Outcome WmfPlayback::polygon(const WmfRecord& r)
{
    const int count = r.u16(0);
    if (!r.has(1 + 2 * qsizetype(count)))
        return Outcome::Bad;
    if (count < 2)
        return Outcome::Done;
    const QTransform t = toPainter();
    QPolygonF points;
    points.reserve(count);
    for (int i = 0; i < count; ++i)
        points.append(t.map(QPointF(r.i16(1 + 2 * i), r.i16(2 + 2 * i))));
    QPainterPath path;
    // The fill rule is read when the record is played, so a later mode change does not affect this
    // path.
    path.setFillRule(m_state.fillRule);
    path.addPolygon(points);
    path.closeSubpath();
    drawPath(path, true);
    return Outcome::Done;
}

WmfPlayback::Outcome WmfPlayback::polyPolygon(const WmfRecord& r)
{
    // polygon count, point count of each, then all points
    const int polygons = r.u16(0);
    // The point counts are checked first, then their sum, before any point is read.
    if (!r.has(1 + qsizetype(polygons)))
        return Outcome::Bad;
    qsizetype total = 0;
    for (int i = 0; i < polygons; ++i)
        total += r.u16(1 + i);
    // For polygons of 3 and 4 points, the points start at word 3 and the record needs 3 + 14 = 17
    // words.
    qsizetype word = 1 + polygons;
    if (!r.has(word + 2 * total))
        return Outcome::Bad;

    const QTransform t = toPainter();
    QPainterPath path;
    path.setFillRule(m_state.fillRule);
    for (int i = 0; i < polygons; ++i) {
        const int count = r.u16(1 + i);
        QPolygonF points;
        points.reserve(count);
        for (int j = 0; j < count; ++j, word += 2)
            points.append(t.map(QPointF(r.i16(word), r.i16(word + 1))));
        // A polygon of fewer than two points is skipped, but its points were already consumed
        // above, so the next polygon starts at the right word.
        if (count >= 2) {
            path.addPolygon(points);
            path.closeSubpath();
        }
    }
    drawPath(path, true);
    return Outcome::Done;
}

void WmfPlayback::arc(const WmfRecord& r)
{
    // yEnd, xEnd, yStart, xStart, bottom, right, top, left. Arcs run
    // counterclockwise on the device from the start radial to the end one.
    const QRectF box = mapRect(r.i16(7), r.i16(6), r.i16(5), r.i16(4));
    // A flat or empty box is dropped here, which also keeps EllipseAngle from dividing by zero.
    if (box.width() <= 0 || box.height() <= 0)
        return;
    const double start = EllipseAngle(box, map(r.i16(3), r.i16(2)));
    const double end = EllipseAngle(box, map(r.i16(1), r.i16(0)));
    // The sweep is kept in (0, 360]: start 90 and end 0 gives fmod(-90) = -90, so the sweep is
    // 270. Equal radials give a full ellipse.
    double sweep = std::fmod(end - start, 360.0);
    if (sweep <= 0)
        sweep += 360;

    QPainterPath path;
    if (r.function == wmf::Pie) {
        // Starting at the centre makes arcTo draw the first radius; closing the subpath draws the
        // second.
        path.moveTo(box.center());
        path.arcTo(box, start, sweep);
        path.closeSubpath();
    } else {
        path.arcMoveTo(box, start);
        path.arcTo(box, start, sweep);
        if (r.function == wmf::Chord)
            path.closeSubpath();
    }
    // A plain arc is stroked only; pies and chords are filled as well.
    drawPath(path, r.function != wmf::Arc);
}

// ---------------------------------------------------------------- text

WmfPlayback::Outcome WmfPlayback::textOut(const WmfRecord& r)
{
    // count, string (padded to a word), y, x
    const int count = r.u16(0);
    // The string is padded to whole words: 5 bytes take 3 words, so y is at word 4, x at word 5,
    // and the record needs 6 words.
    const qsizetype stringWords = (qsizetype(count) + 1) / 2;
    if (!r.has(1 + stringWords + 2))
        return Outcome::Bad;
    const QPointF at(r.i16(2 + stringWords), r.i16(1 + stringWords));
    // The string starts right after the count word, at byte 2 of the parameters.
    drawText(at, QByteArrayView(r.params + 2, count), {}, nullptr, nullptr);
    return Outcome::Done;
}

WmfPlayback::Outcome WmfPlayback::extTextOut(const WmfRecord& r)
{
    // y, x, count, options, [left, top, right, bottom], string (padded to a
    // word), [one advance per character]
    const QPointF at(r.i16(1), r.i16(0));
    const int count = r.u16(2);
    const quint16 options = r.u16(3);
    qsizetype word = 4;
    QRectF rect;
    // The rectangle is present only when the opaque or clipped option is set, and the string then
    // starts four words later.
    const bool hasRect = (options & (kTextOpaque | kTextClipped)) != 0;
    if (hasRect) {
        if (!r.has(word + 4))
            return Outcome::Bad;
        rect = mapRect(r.i16(4), r.i16(5), r.i16(6), r.i16(7));
        word += 4;
    }
    const qsizetype stringWords = (qsizetype(count) + 1) / 2;
    if (!r.has(word + stringWords))
        return Outcome::Bad;
    const QByteArrayView bytes(r.params + 2 * word, count);
    word += stringWords;
    std::vector<double> dx;
    // Advances are used only when the record holds one for every character; a shorter record falls
    // back to font metrics without failing.
    if (count > 0 && r.has(word + count)) {
        dx.reserve(size_t(count));
        for (int i = 0; i < count; ++i)
            dx.push_back(r.i16(word + i));
    }
    drawText(at, bytes, dx, hasRect && (options & kTextOpaque) ? &rect : nullptr,
             hasRect && (options & kTextClipped) ? &rect : nullptr);
    return Outcome::Done;
}

void WmfPlayback::drawText(QPointF logicalRef, QByteArrayView bytes, const std::vector<double>& dx,
                           const QRectF* opaque, const QRectF* clipRect)
{
    // The opaque rectangle is filled before the empty-string check, so a record with no text still
    // paints it.
    if (opaque && withinDevice(*opaque))
        m_painter.fillRect(*opaque, m_state.backgroundColor);
    if (bytes.isEmpty())
        return;
    // Fonts need a GUI application; without one, the text is skipped and play() reports it at the
    // end.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        m_textUnavailable = true;
        return;
    }

    const bool updatePosition = (m_state.textAlign & kAlignUpdatePosition) != 0;
    const QTransform t = toPainter();
    // When the alignment asks for position updates, the record's own point is ignored and the
    // current position is used.
    const QPointF ref = t.map(updatePosition ? m_state.position : logicalRef);
    const WmfFont& logical = m_state.font;
    const double sx = std::abs(t.m11());
    // A height of 0 takes the default. The sign is dropped here, but the probe below tells the two
    // meanings apart.
    const double height = (logical.height == 0 ? kDefaultFontHeight : std::abs(logical.height))
        * std::abs(t.m22());
    if (!withinDevice(QRectF(ref, ref)) || !std::isfinite(height) || height <= 0
        || height * m_deviceScale > kDeviceLimit)
        return;

    // The font is realised near its size in device pixels (for hinting) and
    // scaled by the transform to its exact size in painter units.
    QFont font = logical.toQFont();
    double em = height;
    // A positive height is the cell height (ascent plus descent), converted to an em by probing at
    // 256 pixels: for 100 units with a probed cell of 300, em = 100 × 256 / 300 ≈ 85.3.
    if (logical.height > 0) {
        font.setPixelSize(kProbePixelSize);
        const QFontMetricsF probe(font);
        if (probe.ascent() + probe.descent() > 0)
            em = height * kProbePixelSize / (probe.ascent() + probe.descent());
    }
    // The font is realised at its device size, clamped to 1–2048 pixels; ky scales it back, so an
    // em of 85.3 at 2 pixels per unit gives 171 pixels and ky ≈ 0.499.
    const int pixels = int(qBound(1.0, std::round(em * m_deviceScale), double(kMaxPixelSize)));
    font.setPixelSize(pixels);
    const QFontMetricsF metrics(font);
    const double ky = em / pixels;
    double kx = ky;
    // A nonzero width stretches the glyphs horizontally so the average character width matches the
    // logical width.
    if (logical.width != 0 && metrics.averageCharWidth() > 0)
        kx = std::abs(logical.width) * sx / metrics.averageCharWidth();

    const QString text = DecodeWmfText(bytes, logical.charset);
    std::vector<double> offsets;
    double advance = 0;
    if (!dx.empty()) {
        offsets.reserve(dx.size());
        for (const double d : dx) {
            offsets.push_back(advance);
            // Advances are logical; multiplying by sx makes them painter units, and dividing by kx
            // undoes the local scale. Advances of 10 and 10 with sx 2 and kx 0.5 give offsets 0
            // and 40 and a total of 80.
            advance += d * sx / kx;
        }
    } else {
        advance = metrics.horizontalAdvance(text);
    }

    double x0 = 0;
    if ((m_state.textAlign & kAlignHorizontal) == kAlignCenter)
        x0 = -advance / 2;
    else if ((m_state.textAlign & kAlignHorizontal) == kAlignRight)
        x0 = -advance;
    // Top alignment is the default: the baseline sits one ascent below the reference point.
    double y0 = metrics.ascent();
    if ((m_state.textAlign & kAlignVertical) == kAlignBaseline)
        y0 = 0;
    else if ((m_state.textAlign & kAlignVertical) == kAlignBottom)
        y0 = -metrics.descent();

    // The escapement is in tenths of a degree counterclockwise; on a y-down painter that is a
    // negative Qt rotation.
    const QTransform local = QTransform::fromScale(kx, ky)
        * QTransform().rotate(-logical.escapement / 10.0) * QTransform::fromTranslate(ref.x(), ref.y());

    m_painter.save();
    if (clipRect)
        m_painter.setClipRect(*clipRect, Qt::IntersectClip);
    // The world transform is built on the painter's transform saved at construction, so the text
    // ignores any change made to the painter since then.
    m_painter.setWorldTransform(local * m_painterTransform);
    if (m_state.opaqueBackground)
        m_painter.fillRect(QRectF(x0, y0 - metrics.ascent(), advance,
                                  metrics.ascent() + metrics.descent()),
                           m_state.backgroundColor);
    m_painter.setFont(font);
    m_painter.setPen(m_state.textColor);
    if (offsets.empty()) {
        m_painter.drawText(QPointF(x0, y0), text);
    } else {
        // With advances, each UTF-16 unit is drawn at its own offset, up to the shorter of the
        // text and the advance list.
        for (qsizetype i = 0; i < text.size() && size_t(i) < offsets.size(); ++i)
            m_painter.drawText(QPointF(x0 + offsets[size_t(i)], y0), QString(text[i]));
    }
    m_painter.restore();

    // Left-aligned text moves the position to its end and right-aligned text to its left edge;
    // centred text leaves it alone. The point is mapped back through the local and inverse painter
    // transforms into logical units.
    if (updatePosition && t.isInvertible()) {
        double moveTo = x0 + advance; // left aligned: to the end of the text
        if ((m_state.textAlign & kAlignHorizontal) == kAlignRight)
            moveTo = x0;
        if ((m_state.textAlign & kAlignHorizontal) != kAlignCenter)
            m_state.position = t.inverted().map(local.map(QPointF(moveTo, 0)));
    }
}

// ---------------------------------------------------------------- bitmaps

void WmfPlayback::patBlt(quint32 rop, const QRectF& rect)
{
    if (!withinDevice(rect))
        return;
    // Only pattern copy, black and white fills are drawn; other raster operations are skipped. The
    // raster mode of the state does not apply here.
    switch (rop) {
    case kPatCopy:
        m_painter.fillRect(rect, realize(m_state.brush));
        break;
    case kBlackness:
        m_painter.fillRect(rect, Qt::black);
        break;
    case kWhiteness:
        m_painter.fillRect(rect, Qt::white);
        break;
    default:
        break;
    }
}

WmfPlayback::Brush WmfPlayback::patternBrush(const WmfRecord& r, Outcome& outcome)
{
    // style, colour usage, bitmap
    const Result<DecodedDib> dib =
        DecodeDib({r.params + 4, r.paramBytes - 4, r.u16(1) == 1});
    if (!dib.ok()) {
        outcome = Outcome::Bad;
        return {};
    }
    if (!dib->supported)
        return Brush{kBrushSolid, Qt::gray, 0, QImage()};
    return Brush{kBrushDibPattern, Qt::black, 0, dib->image};
}

WmfPlayback::Outcome WmfPlayback::blit(const WmfRecord& r)
{
    const quint32 rop = r.u32(0);
    int srcX = 0, srcY = 0, srcW = 0, srcH = 0, dstX = 0, dstY = 0, dstW = 0, dstH = 0;
    qsizetype dibWord = 0;
    bool paletteIndices = false;
    switch (r.function) {
    case wmf::DibBitBlt:
        // A record of exactly 9 words carries no bitmap and acts as a pattern fill of the
        // destination.
        if (r.words() == 9) {
            // No bitmap: rop, ySrc, xSrc, reserved, height, width, y, x
            const double x = r.i16(8), y = r.i16(7);
            patBlt(rop, mapRect(x, y, x + r.i16(6), y + r.i16(5)));
            return Outcome::Done;
        }
        // rop, ySrc, xSrc, height, width, y, x, bitmap
        srcY = r.i16(2), srcX = r.i16(3), srcH = dstH = r.i16(4), srcW = dstW = r.i16(5);
        dstY = r.i16(6), dstX = r.i16(7);
        dibWord = 8;
        break;
    case wmf::DibStretchBlt:
        if (r.words() == 11) {
            // No bitmap: rop, srcH, srcW, ySrc, xSrc, reserved, h, w, y, x
            const double x = r.i16(10), y = r.i16(9);
            patBlt(rop, mapRect(x, y, x + r.i16(8), y + r.i16(7)));
            return Outcome::Done;
        }
        // rop, srcH, srcW, ySrc, xSrc, h, w, y, x, bitmap
        srcH = r.i16(2), srcW = r.i16(3), srcY = r.i16(4), srcX = r.i16(5);
        dstH = r.i16(6), dstW = r.i16(7), dstY = r.i16(8), dstX = r.i16(9);
        dibWord = 10;
        break;
    default:
        // rop, colour usage, srcH, srcW, ySrc, xSrc, h, w, y, x, bitmap
        paletteIndices = r.u16(2) == 1;
        srcH = r.i16(3), srcW = r.i16(4), srcY = r.i16(5), srcX = r.i16(6);
        dstH = r.i16(7), dstW = r.i16(8), dstY = r.i16(9), dstX = r.i16(10);
        dibWord = 11;
        break;
    }

    // Pattern-only raster operations never read the bitmap, so a damaged bitmap in such a record
    // is not reported.
    if (rop == kPatCopy || rop == kBlackness || rop == kWhiteness) {
        patBlt(rop, mapRect(dstX, dstY, dstX + dstW, dstY + dstH));
        return Outcome::Done;
    }
    const Result<DecodedDib> dib =
        DecodeDib({r.params + 2 * dibWord, r.paramBytes - 2 * dibWord, paletteIndices});
    if (!dib.ok())
        return Outcome::Bad;
    // A zero source size, or an unsupported bitmap format, draws nothing without failing.
    if (!dib->supported || srcW == 0 || srcH == 0)
        return Outcome::Done;
    const QImage& image = dib->image;

    // The bitmap-to-device stretch counts source rows of a bottom-up bitmap
    // from its bottom edge.
    if (r.function == wmf::StretchDib && dib->bottomUp)
        srcY = image.height() - srcY - srcH;
    bool mirrorX = false, mirrorY = false;
    // A negative size means the source runs backwards; the rectangle is normalised and the image
    // is mirrored instead.
    if (srcW < 0) {
        srcX += srcW;
        srcW = -srcW;
        mirrorX = true;
    }
    if (srcH < 0) {
        srcY += srcH;
        srcH = -srcH;
        mirrorY = true;
    }
    const QRect source(srcX, srcY, srcW, srcH);
    // Only the part of the source inside the bitmap is drawn, placed where it would fall in the
    // whole stretch.
    const QRect visible = source & image.rect();
    if (visible.isEmpty())
        return Outcome::Done;

    // Mirroring follows the destination's direction on the device.
    const QTransform t = toPainter();
    const QPointF a = t.map(QPointF(dstX, dstY));
    const QPointF b = t.map(QPointF(double(dstX) + dstW, double(dstY) + dstH));
    // A destination flipped by the mapping toggles the mirror, so two flips cancel.
    mirrorX ^= b.x() < a.x();
    mirrorY ^= b.y() < a.y();
    const QRectF whole = QRectF(a, b).normalized();
    if (whole.isEmpty() || !withinDevice(whole))
        return Outcome::Done;

    // Where the visible part of the source lands, as fractions of the whole.
    double fx0 = double(visible.left() - source.left()) / source.width();
    double fx1 = double(visible.right() + 1 - source.left()) / source.width();
    double fy0 = double(visible.top() - source.top()) / source.height();
    double fy1 = double(visible.bottom() + 1 - source.top()) / source.height();
    if (mirrorX)
        std::tie(fx0, fx1) = std::pair(1 - fx1, 1 - fx0);
    if (mirrorY)
        std::tie(fy0, fy1) = std::pair(1 - fy1, 1 - fy0);
    const QRectF destination(whole.left() + fx0 * whole.width(), whole.top() + fy0 * whole.height(),
                             (fx1 - fx0) * whole.width(), (fy1 - fy0) * whole.height());

    QImage piece = image.copy(visible);
    if (mirrorX || mirrorY)
        piece = piece.mirrored(mirrorX, mirrorY);

    QPainter::CompositionMode mode = m_baseComposition;
    switch (rop) {
    case kSrcCopy:
        break;
    case kNotSrcCopy:
        // Converting to RGB32 first drops any alpha, so the inversion touches colour only.
        piece.convertTo(QImage::Format_RGB32);
        piece.invertPixels();
        break;
    case kSrcAnd:
    case kSrcPaint:
    case kSrcInvert:
        // Without raster-op support, these mixes are skipped rather than drawn as plain copies.
        if (!m_rasterOps)
            return Outcome::Done;
        mode = rop == kSrcAnd     ? QPainter::RasterOp_SourceAndDestination
            : rop == kSrcPaint    ? QPainter::RasterOp_SourceOrDestination
                                  : QPainter::RasterOp_SourceXorDestination;
        break;
    default:
        return Outcome::Done;
    }
    m_painter.setCompositionMode(mode);
    m_painter.drawImage(destination, piece);
    // The base mode is put back so later fills and text are not mixed.
    m_painter.setCompositionMode(m_baseComposition);
    return Outcome::Done;
}

} // namespace platform
