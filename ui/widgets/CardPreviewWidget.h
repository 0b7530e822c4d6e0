#pragma once

#include "render/drawing/DrawSettings.h"
#include "render/drawing/GraphicCache.h"
#include "render/input/RenderInput.h"

#include <QImage>
#include <QSizeF>
#include <QWidget>

namespace ui {

// The card as it will print, drawn by DrawCard: the front, and the back
// beneath it when the design has objects on the back. The pictures are drawn
// when the input changes, at the size the widget shows them; a repaint only
// copies them, and reads no file.
class CardPreviewWidget : public QWidget {
    Q_OBJECT

public:
    explicit CardPreviewWidget(QWidget* parent = nullptr);

    // A new card: its size in millimetres and how it is drawn.
    void setCard(const QSizeF& cardMm, const render::DrawSettings& settings);
    // The record in hand changed (typed text, photo, crop). The graphics the
    // input names are read here when new or changed.
    void setInput(render::RenderInput input);

    bool showsBack() const { return m_hasBack; }
    // The drawn sides as shown (front first); for tests and screenshots.
    const QImage& front() const { return m_front; }
    const QImage& back() const { return m_back; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void redraw();
    QImage drawSide(bool back, QSize pixels) const;
    QSize sidePixels() const;

    QSizeF m_cardMm{85.6, 54.0};
    render::DrawSettings m_settings;
    render::RenderInput m_input;
    render::GraphicCache m_graphics;
    bool m_hasBack = false;
    QImage m_front;
    QImage m_back;
};

} // namespace ui
