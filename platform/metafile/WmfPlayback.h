#pragma once

#include "platform/core/Result.h"
#include "platform/metafile/WmfFont.h"
#include "platform/metafile/WmfMapping.h"
#include "platform/metafile/WmfRecord.h"

#include <QBrush>
#include <QByteArray>
#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <optional>
#include <variant>
#include <vector>

namespace platform {

// Plays the records of a metafile body through a painter, keeping the device
// context state (mapping, selected objects, colours, modes, position, clip)
// and the object table of the drawing system.
//
// Geometry is mapped to the painter's coordinates here (logical -> viewport
// by the current mapping, viewport -> painter by viewportToPainter) and drawn
// with the painter's own transform, so pen widths and text keep their
// proportions under anisotropic mappings and text stays upright, as on the
// drawing system's devices.
//
// Records the player cannot draw (regions, palettes, device-dependent and
// compressed bitmaps, flood fills, unknown functions) are skipped. Playback
// stops with a failure at the first record that is cut short, whose sizes or
// counts do not fit its length, or that nests saved states too deeply; what
// was drawn before stays drawn.
class WmfPlayback {
public:
    struct Setup {
        QTransform viewportToPainter;
        WmfMapping mapping;  // the state before the first record
        int objectCount = 0; // size of the object table
    };

    WmfPlayback(QPainter& painter, const Setup& setup);
    ~WmfPlayback();
    WmfPlayback(const WmfPlayback&) = delete;
    WmfPlayback& operator=(const WmfPlayback&) = delete;

    // Plays the records in file[begin, end).
    Status play(const QByteArray& file, qsizetype begin, qsizetype end);

private:
    struct Pen {
        int style = 0;
        int width = 0; // logical units; 0 = one device pixel
        QColor color = Qt::black;
    };
    struct Brush {
        int style = 0;
        QColor color = Qt::white;
        int hatch = 0;
        QImage pattern;
    };
    struct Placeholder {};
    using Object = std::variant<Pen, Brush, WmfFont, Placeholder>;

    struct State {
        WmfMapping mapping;
        Pen pen;
        Brush brush;
        WmfFont font;
        QColor textColor = Qt::black;
        QColor backgroundColor = Qt::white;
        bool opaqueBackground = true;
        int textAlign = 0;
        Qt::FillRule fillRule = Qt::OddEvenFill;
        int rop2 = 13;
        QPointF position; // logical
        std::optional<QPainterPath> clip; // painter coordinates
    };

    enum class Outcome { Done, Bad };

    Outcome dispatch(const WmfRecord& r);

    QTransform toPainter() const;
    QPointF map(double x, double y) const;
    QRectF mapRect(double left, double top, double right, double bottom) const;
    double penScale() const;
    bool withinDevice(const QRectF& rect) const;

    void addObject(Object object);
    void selectObject(int index);
    void deleteObject(int index);
    bool saveState();
    void restoreState(int which);
    void changeClip(const QRectF& rect, bool exclude);
    void applyClip();

    QPen currentPen() const;
    QBrush realize(const Brush& brush) const;
    QBrush currentBrush() const;
    void beginRop();
    void endRop();
    void drawPath(const QPainterPath& path, bool fill);

    Outcome polyline(const WmfRecord& r);
    Outcome polygon(const WmfRecord& r);
    Outcome polyPolygon(const WmfRecord& r);
    void arc(const WmfRecord& r);
    Outcome textOut(const WmfRecord& r);
    Outcome extTextOut(const WmfRecord& r);
    void drawText(QPointF logicalRef, QByteArrayView bytes,
                  const std::vector<double>& dx, const QRectF* opaque, const QRectF* clipRect);
    void patBlt(quint32 rop, const QRectF& rect);
    Outcome blit(const WmfRecord& r);
    Brush patternBrush(const WmfRecord& r, Outcome& outcome);

    QPainter& m_painter;
    QTransform m_viewportToPainter;
    QTransform m_painterTransform;
    QPainter::CompositionMode m_baseComposition;
    bool m_rasterOps;
    double m_deviceScale = 1; // device pixels per painter unit
    QRectF m_everything;      // the device's area in painter units
    std::vector<std::optional<Object>> m_objects;
    State m_state;
    std::vector<State> m_saved;
    bool m_textUnavailable = false;
};

} // namespace platform
