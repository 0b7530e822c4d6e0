#pragma once

#include "platform/metafile/WmfRecord.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

namespace platform {

// The window-to-viewport mapping of a metafile's device context: logical
// units to viewport units. Text mode ignores the extents (one logical unit
// per viewport unit); isotropic mode keeps the aspect ratio by shrinking the
// larger viewport scale, as the mapping modes of the drawing system do.
// Modes with fixed physical units are not supported and leave the mode as it
// was. Zero extents are refused, so the mapping is never singular.
class WmfMapping {
public:
    enum class Mode { Text, Isotropic, Anisotropic };

    // Handles the mapping records (map mode, window and viewport origins,
    // extents, their offsets and scales); false for any other record.
    bool apply(const WmfRecord& record);

    QTransform toViewport() const;
    QRectF window() const { return QRectF(m_windowOrg, m_windowExt); }

    void setWindow(QPointF origin, QSizeF extent);
    void setViewport(QPointF origin, QSizeF extent);

    Mode mode() const { return m_mode; }
    // Whether a record has set the window extent or the viewport.
    bool windowExtentSet() const { return m_windowExtentSet; }
    bool viewportSet() const { return m_viewportSet; }

private:
    Mode m_mode = Mode::Anisotropic;
    QPointF m_windowOrg;
    QSizeF m_windowExt{1, 1};
    QPointF m_viewportOrg;
    QSizeF m_viewportExt{1, 1};
    bool m_windowExtentSet = false;
    bool m_viewportSet = false;
};

} // namespace platform
