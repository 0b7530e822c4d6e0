#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

namespace workstation {

// The photo frame of a data entry screen: the current photo's picture with
// its crop rectangle. Dragging over the picture with the left button moves
// the crop sideways; the four-way arrow shows where that works.
class PhotoFrameWidget : public QWidget {
    Q_OBJECT

public:
    explicit PhotoFrameWidget(QWidget* parent = nullptr);

    // picture: the whole picture; crop in its pixels (null: all of it).
    void setPicture(const QImage& picture, const QRect& crop);

    QSize sizeHint() const override { return {180, 220}; }

signals:
    // The crop is to move by dx picture pixels.
    void cropDragged(int dx);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRect pictureArea() const;
    double scale() const;

    QImage m_picture;
    QRect m_crop;
    bool m_dragging = false;
    int m_lastX = 0;
    double m_pending = 0;
};

} // namespace workstation
