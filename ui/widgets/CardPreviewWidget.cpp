/*
 * Shows a card as it will print: each side is drawn once by DrawCard into a cached image, and
 * paintEvent only copies those images. The front goes on top, and the back goes below it when the
 * design has back objects. setInput stores the record, prepares the graphic cache and redraws, and
 * resizeEvent redraws at the new size. setCard changes the size and settings and clears the cache,
 * but does not redraw, so the images update on the next setInput or resize. sidePixels and
 * heightForWidth share the same margin and gap arithmetic.
 */
#include "ui/widgets/CardPreviewWidget.h"

#include "carddb/Schema.h"
#include "render/drawing/DrawCard.h"

#include <QPainter>
#include <QPaintEvent>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

constexpr int Gap = 8;       // between the sides, pixels
constexpr int Margin = 4;    // around them, for the shadow

// True when any visible, non-Ignored object is not on the front side; this decides whether a back
// is drawn and whether space is kept for it.
bool DesignHasBack(const render::RenderInput& input)
{
    return std::any_of(input.objects.begin(), input.objects.end(),
                       [](const carddb::CardObject& o) {
                           return o.visible && !o.frontSide && o.kind != carddb::FieldType::Ignored;
                       });
}

} // namespace

CardPreviewWidget::CardPreviewWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cardPreview"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setToolTip(tr("The card as it will print"));
}

void CardPreviewWidget::setCard(const QSizeF& cardMm, const render::DrawSettings& settings)
{
    // A size outside 0 to 1000 mm is ignored and the previous size is kept, which also keeps the
    // ratio divisions below finite.
    if (cardMm.width() > 0 && cardMm.height() > 0 && cardMm.width() <= 1000 && cardMm.height() <= 1000)
        m_cardMm = cardMm;
    m_settings = settings;
    m_graphics.clear();
    updateGeometry();
}

void CardPreviewWidget::setInput(render::RenderInput input)
{
    m_input = std::move(input);
    m_graphics.prepare(m_input);
    const bool hadBack = m_hasBack;
    m_hasBack = DesignHasBack(m_input);
    // Layout is only asked again when the number of sides changes, since heightForWidth depends on
    // it.
    if (hadBack != m_hasBack)
        updateGeometry();
    redraw();
}

// Fits the card to the width, then shrinks it to the height if needed. For an 85.6 x 54 mm card in
// a 348 x 300 widget with a back, w is 340 and h is 214, but room is (300 - 8 - 8) / 2 = 142, so h
// becomes 142 and w becomes 225.
QSize CardPreviewWidget::sidePixels() const
{
    const int sides = m_hasBack ? 2 : 1;
    const double ratio = m_cardMm.height() / m_cardMm.width();
    int w = std::max(1, width() - 2 * Margin);
    int h = static_cast<int>(std::lround(w * ratio));
    const int room = std::max(1, (height() - 2 * Margin - (sides - 1) * Gap) / sides);
    if (h > room) {
        h = room;
        w = std::max(1, static_cast<int>(std::lround(h / ratio)));
    }
    return {w, std::max(1, h)};
}

QImage CardPreviewWidget::drawSide(bool back, QSize pixels) const
{
    const qreal dpr = devicePixelRatioF();
    QImage image(pixels * dpr, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The card's width in device pixels sets the resolution DrawCard scales by.
    const double dpi = image.width() / (m_cardMm.width() / 25.4);
    const int dotsPerMeter = static_cast<int>(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    render::CardPlacement placement;
    placement.layout.cardWidth = carddb::MmToThou(m_cardMm.width());
    placement.layout.cardHeight = carddb::MmToThou(m_cardMm.height());
    placement.printMode = render::PrintMode::DoubleSided;
    const render::DrawContext context{m_input, m_settings, placement, &m_graphics};
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    (void)render::DrawCard(painter, context, {.sides = back ? render::Sides::Back : render::Sides::Front});
    painter.end();
    // Lets the device-pixel image paint into a rectangle in logical pixels without scaling.
    image.setDevicePixelRatio(dpr);
    return image;
}

void CardPreviewWidget::redraw()
{
    // Skips drawing before the first layout; once a front exists, redraws go ahead even while
    // hidden.
    if (!isVisible() && m_front.isNull() && width() <= 1)
        return;
    const QSize pixels = sidePixels();
    m_front = drawSide(false, pixels);
    // A null back is skipped by paintEvent, so no space or frame is drawn for it.
    m_back = m_hasBack ? drawSide(true, pixels) : QImage();
    update();
}

void CardPreviewWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    redraw();
}

void CardPreviewWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QSize side = sidePixels();
    const int x = (width() - side.width()) / 2;
    int y = Margin;
    for (const QImage* image : {&m_front, &m_back}) {
        if (image->isNull())
            continue;
        const QRect target(QPoint(x, y), side);
        // The translucent shadow is offset 2 px and drawn before the image, so the image covers
        // all of it except the bottom and right edges.
        painter.fillRect(target.translated(2, 2), QColor(0, 0, 0, 60));
        painter.drawImage(target, *image);
        painter.setPen(QColor(150, 150, 150));
        // Shrunk by one pixel so the frame falls inside the target rectangle.
        painter.drawRect(target.adjusted(0, 0, -1, -1));
        y += side.height() + Gap;
    }
}

QSize CardPreviewWidget::sizeHint() const { return {340, heightForWidth(340)}; }
QSize CardPreviewWidget::minimumSizeHint() const { return {180, heightForWidth(180)}; }

int CardPreviewWidget::heightForWidth(int width) const
{
    const int sides = m_hasBack ? 2 : 1;
    // For width 340, each side is lround(332 x 54 / 85.6) = 209, so the height is 217 for one side
    // or 434 for two sides.
    const int card = static_cast<int>(std::lround((width - 2 * Margin) * m_cardMm.height() / m_cardMm.width()));
    return sides * card + (sides - 1) * Gap + 2 * Margin;
}

} // namespace ui
