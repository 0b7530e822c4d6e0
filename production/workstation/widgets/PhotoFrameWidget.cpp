/*
 * Draws a picture scaled to fit the widget, dims everything outside its crop rectangle, and turns
 * left-button drags over the picture into cropDragged signals in picture pixels. Painting and
 * dragging both use the fit from scale and pictureArea, so the drawn crop and the drag distance
 * agree. setPicture replaces picture and crop and repaints.
 */
#include "workstation/widgets/PhotoFrameWidget.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace workstation {

PhotoFrameWidget::PhotoFrameWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("photoFrame"));
    // Tracking lets moves without a pressed button reach mouseMoveEvent, so the cursor changes
    // over the picture.
    setMouseTracking(true);
    setMinimumSize(120, 150);
    setToolTip(tr("The photo. Drag the picture sideways to move what goes onto the card."));
}

void PhotoFrameWidget::setPicture(const QImage& picture, const QRect& crop)
{
    m_picture = picture;
    // A null crop means the whole picture.
    m_crop = crop.isNull() ? picture.rect() : crop;
    update();
}

double PhotoFrameWidget::scale() const
{
    if (m_picture.isNull())
        return 1.0;
    // The fit leaves a 6-pixel margin: a 180 by 220 widget fits into 168 by 208, so a 600 by 800
    // picture gets min(0.28, 0.26) = 0.26.
    const QRect inner = rect().adjusted(6, 6, -6, -6);
    return std::min(static_cast<double>(inner.width()) / m_picture.width(),
                    static_cast<double>(inner.height()) / m_picture.height());
}

QRect PhotoFrameWidget::pictureArea() const
{
    if (m_picture.isNull())
        return {};
    const double s = scale();
    const QSize size(static_cast<int>(m_picture.width() * s), static_cast<int>(m_picture.height() * s));
    // The scaled picture is centred in the whole widget: at 0.26 it is 156 by 208 and sits at (12,
    // 6).
    return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void PhotoFrameWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Base));
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    if (m_picture.isNull()) {
        p.setPen(palette().color(QPalette::PlaceholderText));
        p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, tr("No photo"));
        return;
    }
    const QRect area = pictureArea();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(area, m_picture);
    // Outside the crop is dimmed; the crop is outlined.
    const double s = scale();
    // The crop goes from picture pixels to widget pixels with the same scale and offset as the
    // drawn picture.
    const QRect crop(area.left() + static_cast<int>(m_crop.left() * s), area.top() + static_cast<int>(m_crop.top() * s),
                     static_cast<int>(m_crop.width() * s), static_cast<int>(m_crop.height() * s));
    const QRegion dim = QRegion(area).subtracted(QRegion(crop));
    // Clipping to the picture area minus the crop lets one translucent fill darken only what lies
    // outside the crop.
    p.setClipRegion(dim);
    p.fillRect(area, QColor(0, 0, 0, 110));
    p.setClipping(false);
    p.setPen(QPen(QColor(255, 255, 255), 1, Qt::DashLine));
    p.drawRect(crop.adjusted(0, 0, -1, -1));
}

void PhotoFrameWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && pictureArea().contains(event->position().toPoint())) {
        m_dragging = true;
        m_lastX = event->position().toPoint().x();
        // Starting a drag drops any fraction left over from the previous one.
        m_pending = 0;
    }
}

void PhotoFrameWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    setCursor(pictureArea().contains(at) || m_dragging ? Qt::SizeAllCursor : Qt::ArrowCursor);
    if (!m_dragging)
        return;
    // Motion is converted to picture pixels and only whole pixels are emitted; the fraction stays
    // in m_pending. At scale 0.26 one pixel of motion gives 3.85, so 3 is emitted and 0.85 kept;
    // std::trunc rounds toward zero, so leftward drags behave the same.
    m_pending += (at.x() - m_lastX) / scale();
    m_lastX = at.x();
    const int dx = static_cast<int>(std::trunc(m_pending));
    if (dx != 0) {
        m_pending -= dx;
        emit cropDragged(dx);
    }
}

void PhotoFrameWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
}

} // namespace workstation
