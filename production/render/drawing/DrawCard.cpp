/*
 * Draws one card's objects onto any QPainter device, the front and back sides in separate passes.
 * DrawCard picks the sides and the card position and makes sure a GraphicCache is ready. It then
 * hands each side to CardPainter, which walks the objects in order and sends each to a drawing
 * method by its kind. CardPainter turns logical rectangles into device rectangles through
 * DeviceMapping and builds fonts through CardFonts. The font and text colour of the object being
 * drawn are kept as members from one object to the next.
 */
#include "render/drawing/DrawCard.h"

#include "carddb/Schema.h"
#include "platform/metafile/WmfPlayer.h"
#include "render/barcodes/BarcodeData.h"
#include "render/barcodes/BarcodeRenderer.h"
#include "render/drawing/CardFonts.h"
#include "render/drawing/DeviceMapping.h"
#include "render/drawing/FlashLinks.h"
#include "render/formats/DateText.h"
#include "render/formats/SerialText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <array>
#include <cmath>

namespace render {

namespace {

using FT = carddb::FieldType;
using carddb::CardObject;

// Point sizes the shrink-to-fit step tries, largest first.
constexpr std::array<int, 18> StandardSizes{72, 48, 36, 28, 26, 24, 22, 20, 18, 16, 14, 12, 11, 10, 9, 8, 6, 4};

// Copies of the temporary-card text drawn at most (a guard against a tiny
// font on a large card).
constexpr int MaxPatternCopies = 20000;

// Turns CRLF and lone CR into LF so QPainter breaks lines on both; CRLF is replaced first, or each
// one would become two breaks.
QString NormalisedLineBreaks(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// Maps the object's justify code to Qt's horizontal flag: 1 is right, 2 is centre, and any other
// value is left.
int AlignmentFlags(int justify)
{
    switch (justify) {
    case 1: return Qt::AlignRight;
    case 2: return Qt::AlignHCenter;
    default: return Qt::AlignLeft;
    }
}

// Alignment and line breaking of a text object; always vertically centred.
int ObjectFormat(const CardObject& o)
{
    int flags = AlignmentFlags(o.justify) | Qt::AlignVCenter;
    // Word wrap wins over multiLine; only an object with neither is forced onto one line.
    if (o.wordWrap)
        flags |= Qt::TextWordWrap;
    else if (!o.multiLine)
        flags |= Qt::TextSingleLine;
    return flags;
}

// The part of image, scaled smoothly to size, in a 32-bit format: Qt scales
// smoothly only from those, and the PDF writer encodes them as they are.
QImage ScaledPart(const QImage& image, const QRect& part, const QSize& size)
{
    // Images under 8 bits per pixel, and Indexed8 images, are copied; an Indexed8 colour table
    // would not come along in a QImage built on raw bytes. All other formats are addressed in
    // place by a byte offset into the scan line.
    const bool wholeBytes = image.depth() >= 8 && image.format() != QImage::Format_Indexed8;
    // The part as a view of image's pixels, where a pixel is whole bytes.
    const QImage view = !wholeBytes ? image.copy(part)
                                    : QImage(image.constScanLine(part.top()) + part.left() * (image.depth() / 8), part.width(),
                                             part.height(), image.bytesPerLine(), image.format());
    // Alpha is kept only when the source has it, so an opaque photo stays RGB32.
    const QImage::Format format = view.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    return view.convertToFormat(format).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Draws the objects of one card for one DrawCard call; it holds references to the painter, context
// and graphics, so it must not outlive them.
class CardPainter {
public:
    // The mapping is taken from the painter's device once, here. m_font starts as default Arial,
    // so an object without a font name still gets a face when no earlier object named one.
    CardPainter(QPainter& painter, const DrawContext& context, const GraphicCache& graphics)
        : m_p(painter)
        , m_ctx(context)
        , m_input(context.input)
        , m_settings(context.settings)
        , m_graphics(graphics)
        , m_map(*painter.device())
        , m_fonts(m_map)
        , m_font(m_fonts.font(FontSpec{QStringLiteral("Arial"), DefaultFontHeight, 400, false, false}))
    {
    }

    // Front objects are placed at the card origin, and back objects are shifted by BackSideShift
    // for the card width. The temporary-card pattern is drawn first, so every object lies over it.
    void drawSide(bool front, int position)
    {
        const QPoint origin = CardOrigin(m_ctx.placement, position);
        if (front && m_settings.tempCard && m_settings.tempText)
            drawTemporaryCardText(origin);
        const int x0 = front ? origin.x() : origin.x() + BackSideShift(m_ctx.placement, position, m_input.cardSize.width());
        for (const CardObject& o : m_input.objects)
            if (o.kind != FT::Ignored && o.visible && o.frontSide == front)
                drawObject(o, x0, origin.y());
    }

private:
    // A non-empty fontName replaces m_font; otherwise the object keeps the font of the last object
    // that named one. The border is drawn after the content, so it lies on top.
    void drawObject(const CardObject& o, int x0, int y0)
    {
        const ThouRect logical = ObjectRect(x0, y0, o.left, o.top, o.width, o.height);
        const QRectF r = m_map.toDevice(logical);
        m_colour = o.colour;
        if (!o.fontName.isEmpty())
            m_font = m_fonts.font(objectFontSpec(o, o.fontSize));

        switch (o.kind) {
        // A serial is always centred on one line, whatever the object's justify and wrap settings
        // are.
        case FT::Serial:
            drawText(r, SerialObjectText(m_input.serial, SerialObjectDigits(o.content)),
                     Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, m_font);
            break;
        case FT::UserField:
            // A user field reads the slot its field number maps to; a duplicate field reads its
            // stored slot directly.
            drawFieldText(o, r, m_input.value(m_input.slotOf(o.fieldNumber)));
            break;
        case FT::DuplicateField:
            drawFieldText(o, r, m_input.value(o.duplicateSlot));
            break;
        case FT::Date:
            drawDate(o, r);
            break;
        case FT::Label:
            drawText(r, o.content, ObjectFormat(o), m_font);
            break;
        case FT::Photo:
        case FT::Thumbprint:
            drawPhoto(o, r);
            break;
        case FT::Graphic:
            drawGraphic(o, r);
            break;
        case FT::Circle:
        case FT::Oval:
        case FT::Rectangle:
        case FT::RoundedRectangle:
            drawShape(o, logical, r);
            break;
        case FT::Barcode:
            drawBarcode(o, r);
            break;
        case FT::DuplicatePhoto:
        case FT::Signature:
        case FT::DateSpecial:
        case FT::Stripe:
        case FT::Chip:
        case FT::Ignored:
            // Not drawn on the card (nor is a kind with an unknown code).
            break;
        }
        if (o.border)
            drawBorder(r, o.borderColour);
    }

    // The height comes from FontHeight with the FontPlus and compatibility settings; bold takes
    // the configured weight, plain text 400.
    FontSpec objectFontSpec(const CardObject& o, double points) const
    {
        return FontSpec{o.fontName, FontHeight(points, m_settings.fontPlus, m_settings.compatible),
                        o.bold ? m_settings.boldWeight : 400, o.italic, o.underline};
    }

    void drawText(const QRectF& r, const QString& text, int flags, const QFont& font, uint32_t colour)
    {
        // Empty text draws nothing and leaves the painter's font and pen as they were.
        if (text.isEmpty())
            return;
        m_p.setFont(font);
        m_p.setPen(ColourOf(colour));
        m_p.drawText(r, flags, NormalisedLineBreaks(text));
    }

    void drawText(const QRectF& r, const QString& text, int flags, const QFont& font)
    {
        drawText(r, text, flags, font, m_colour);
    }

    void drawFieldText(const CardObject& o, const QRectF& r, const QString& value)
    {
        if (value.isEmpty())
            return;
        const int flags = ObjectFormat(o);
        // Only objects with designerAdjust set shrink to fit; all others draw in m_font even when
        // the text overflows.
        const QFont font = o.designerAdjust != 0 ? fittingFont(o, r, value, flags) : m_font;
        drawText(r, value, flags, font);
    }

    void drawDate(const CardObject& o, const QRectF& r)
    {
        // The date always comes from slot 0, not from the object; it is reformatted for print
        // unless IgnoreDatePrintFormat is set.
        QString value = m_input.value(0);
        if (value.isEmpty())
            return;
        if (!m_settings.ignoreDatePrintFormat)
            value = FormatDateForPrint(value, m_input.dateStyle, m_settings.regional);
        drawText(r, value, ObjectFormat(o), m_font);
    }

    bool fits(const QFont& font, const QRectF& r, const QString& text, int flags) const
    {
        // Measured on the painter's device, so the sizes are in the same device units as r.
        const QFontMetricsF metrics(font, m_p.device());
        QSizeF size;
        // Single-line text is measured by its advance width and line height. Wrapped or multi-line
        // text is measured by a bounding rect of r's width and near-unbounded height, with
        // vertical alignment dropped so the measure starts at the top.
        if (flags & Qt::TextSingleLine)
            size = QSizeF(metrics.horizontalAdvance(text), metrics.height());
        else
            size = metrics.boundingRect(QRectF(0, 0, r.width(), 1.0e7), flags & ~Qt::AlignVertical_Mask,
                                        NormalisedLineBreaks(text))
                       .size();
        return size.width() <= r.width() && size.height() <= r.height();
    }

    // The object's font when the text fits the rectangle, else the largest
    // standard size not above the object's that does (the smallest when
    // none does).
    QFont fittingFont(const CardObject& o, const QRectF& r, const QString& text, int flags)
    {
        if (fits(m_font, r, text, flags))
            return m_font;
        QFont last = m_font;
        // With fontSize 30, for example, 72, 48 and 36 are skipped and 28, 26, 24 and so on are
        // tried until one fits; if even 4 overflows, the 4-point font is returned. When fontSize
        // is under 4, no size is tried and m_font comes back.
        for (const int size : StandardSizes) {
            if (size > o.fontSize)
                continue;
            last = m_fonts.font(objectFontSpec(o, size));
            if (fits(last, r, text, flags))
                return last;
        }
        return last;
    }

    void drawPhoto(const CardObject& o, const QRectF& r)
    {
        // Photo 1 shows photo slot 1 and photo 2 photo slot 2; later photo
        // objects have no slot.
        if (o.fieldNumber < 1 || o.fieldNumber > 2)
            return;
        // fieldNumber 1 or 2 indexes photos[0] or photos[1].
        const RenderPhoto& photo = m_input.photos[static_cast<size_t>(o.fieldNumber - 1)];
        const QImage& image = photo.image;
        if (image.isNull())
            return;
        // A null crop means the whole image. A crop is clipped to the image, and a crop lying
        // wholly outside draws nothing.
        const QRect source = photo.crop.isNull() ? image.rect() : photo.crop.intersected(image.rect());
        if (source.isEmpty())
            return;
        if (m_settings.photoDpi > 0) {
            // The frame's device-pixel size through the world transform, divided by the device
            // dpi, gives inches; times photoDpi, that gives the most pixels kept. A 300-pixel
            // frame at 600 dpi is 0.5 inch, so photoDpi 300 allows 150 pixels, and a 1000-pixel
            // crop is scaled down.
            const QRectF onDevice = m_p.worldTransform().mapRect(r);
            const QSize most(static_cast<int>(std::ceil(onDevice.width() / m_map.dpiX() * m_settings.photoDpi)),
                             static_cast<int>(std::ceil(onDevice.height() / m_map.dpiY() * m_settings.photoDpi)));
            if (!most.isEmpty() && (source.width() > most.width() || source.height() > most.height())) {
                m_p.drawImage(r, ScaledPart(image, source, most));
                return;
            }
        }
        // Otherwise the crop is drawn as it is and the painter scales it.
        m_p.drawImage(r, image, source);
    }

    void drawGraphic(const CardObject& o, const QRectF& r)
    {
        // The name is worked out here the same way prepare() worked it out, so a multi-link choice
        // finds the same cache entry.
        const GraphicCache::Graphic* graphic =
            m_graphics.find(m_input.photoDirectory, GraphicCache::GraphicName(m_input, o));
        if (!graphic)
            return;
        if (!graphic->metafile.isEmpty()) {
            // save and restore keep painter changes made while playing the metafile from reaching
            // later objects.
            m_p.save();
            (void)platform::PlayWmf(m_p, r, graphic->metafile);   // a refused metafile draws nothing
            m_p.restore();
            return;
        }
        m_p.drawImage(r, graphic->image);
    }

    QColor fillColour(const CardObject& o) const
    {
        // A flash shape takes its fill from the pair whose value equals the field in slot
        // flashField. A flashField that is not a non-negative integer, or a value with no match,
        // falls back to the object colour.
        if (o.flash) {
            bool ok = false;
            const int slot = o.flashField.toInt(&ok);
            if (ok && slot >= 0)
                if (const auto colour = FlashColour(o.flashLinks, m_input.value(slot)))
                    return ColourOf(*colour);
        }
        return ColourOf(o.colour);
    }

    // The outline pen's width in logical units; 0 draws a one-pixel line, as
    // a width-0 pen does on the printer.
    int penWidth(const CardObject& o) const
    {
        // In compatible mode the width is fontSize × 10, at most 30 units; otherwise it is
        // fontSize × 3.937, rounded, at least 1 (fontSize 5 gives 20).
        if (m_settings.compatible)
            return std::min(static_cast<int>(o.fontSize * 10.0), 30);
        return std::max(static_cast<int>(o.fontSize * 0.1 * 39.37 + 0.5), 1);
    }

    void drawShape(const CardObject& o, const ThouRect& logical, const QRectF& r)
    {
        if (!o.solidFill && !o.outline)
            return;
        m_p.save();
        if (o.outline) {
            QPen pen(ColourOf(o.borderColour));
            // The pen is at least one device pixel wide, so a thin outline never vanishes on a
            // low-resolution device.
            pen.setWidthF(std::max(1.0, m_map.lengthX(penWidth(o))));
            pen.setJoinStyle(Qt::MiterJoin);
            m_p.setPen(pen);
        } else {
            m_p.setPen(Qt::NoPen);
        }
        m_p.setBrush(o.solidFill ? QBrush(fillColour(o)) : QBrush(Qt::NoBrush));
        // Antialiasing is set only for the curved kinds, and the surrounding save and restore
        // clears it afterwards.
        switch (o.kind) {
        case FT::Rectangle:
            m_p.drawRect(r);
            break;
        case FT::Circle:
        case FT::Oval:
            m_p.setRenderHint(QPainter::Antialiasing);
            m_p.drawEllipse(r);
            break;
        case FT::RoundedRectangle: {
            const int radius = RoundedCornerRadius(logical);
            m_p.setRenderHint(QPainter::Antialiasing);
            // The corner radius is taken from the logical rectangle and converted per axis, so
            // corners stay round when the x and y resolutions differ; AbsoluteSize makes the radii
            // lengths, not percentages.
            m_p.drawRoundedRect(r, m_map.lengthX(radius), m_map.lengthY(radius), Qt::AbsoluteSize);
            break;
        }
        default:
            break;
        }
        m_p.restore();
    }

    void drawBarcode(const CardObject& o, const QRectF& r)
    {
        // The symbol's data comes from BarcodeSymbolOf; colour, reduction, bearers and the
        // temporary-card flag are then set on it from the object and the settings.
        BarcodeSymbol symbol = BarcodeSymbolOf(m_input, o, m_settings.barcodes, m_settings.regional);
        symbol.colour = ColourOf(o.colour).rgb();
        symbol.reduction = m_settings.barcodes.reduction;
        symbol.bearers = m_settings.barcodeBearers;
        symbol.temporaryCard = m_settings.tempCard;
        if (o.barcodeText) {
            // BARTEXT: the readable line at FONTSIZE, in the object's face or Arial.
            FontSpec readableFont = objectFontSpec(o, o.fontSize);
            // An object without a face gets Arial for its readable line.
            if (readableFont.face.isEmpty())
                readableFont.face = QStringLiteral("Arial");
            symbol.textFont = m_fonts.font(readableFont);
        }
        m_p.save();
        (void)DrawBarcode(m_p, r, symbol);   // refused data draws nothing
        m_p.restore();
    }

    // A 1-unit solid line traced clockwise from the top-left corner.
    void drawBorder(const QRectF& r, uint32_t colour)
    {
        m_p.save();
        QPen pen(ColourOf(colour));
        // The border is one logical unit wide but never thinner than a device pixel; drawPolygon
        // closes the outline back to the top-left corner.
        pen.setWidthF(std::max(1.0, m_map.lengthX(1)));
        pen.setJoinStyle(Qt::MiterJoin);
        m_p.setPen(pen);
        m_p.setBrush(Qt::NoBrush);
        const QPointF corners[] = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
        m_p.drawPolygon(corners, 4);
        m_p.restore();
    }

    // TempCardText and three spaces, repeated over the card rectangle row
    // by row, every second row shifted right by the width of the text's
    // first three characters.
    void drawTemporaryCardText(const QPoint& origin)
    {
        const TemporaryCardText& temporary = m_settings.temporaryText;
        // The three trailing spaces separate one copy from the next.
        const QString text = temporary.text + QLatin1String("   ");
        // Points become thousandths of an inch, negated: 12 pt gives 12 × 1000 / 72 = 166, so
        // -166. A font size of 0 gives 0 and no pattern is drawn.
        const int height = -static_cast<int>(temporary.fontSize * 1000 / 72);
        const QColor colour = ColourOf(temporary.colour);
        if (height == 0)
            return;
        const QFont font = m_fonts.font(FontSpec{QStringLiteral("Arial"), height, 400, false, false});
        const QFontMetricsF metrics(font, m_p.device());
        const double textWidth = metrics.horizontalAdvance(text);
        const double textHeight = metrics.height();
        // For the text "VOID" this is the width of "VOI"; a text shorter than three characters
        // counts the separating spaces.
        const double shift = metrics.horizontalAdvance(text.left(3));
        // A font that measures nothing would never advance the loops below.
        if (textWidth <= 0 || textHeight <= 0)
            return;
        const PageLayout& layout = m_ctx.placement.layout;
        // The pattern covers the whole card of the page layout from the card origin and is clipped
        // to it, so copies cut at the edges stay inside the card.
        const QRectF cardRect = m_map.toDevice(ObjectRect(origin.x(), origin.y(), 0, 0, layout.cardWidth, layout.cardHeight));

        m_p.save();
        m_p.setClipRect(cardRect, Qt::IntersectClip);
        m_p.setFont(font);
        m_p.setPen(colour);
        int copies = 0;
        int row = 0;
        // copies counts over all rows, so both loops stop once MaxPatternCopies copies are drawn;
        // odd rows start shift further right. Each copy is drawn on its baseline, one ascent below
        // the row top.
        for (double y = cardRect.top(); y < cardRect.bottom() && copies < MaxPatternCopies; y += textHeight, ++row) {
            for (double x = cardRect.left() + (row % 2 ? shift : 0.0); x < cardRect.right() && copies < MaxPatternCopies;
                 x += textWidth, ++copies)
                m_p.drawText(QPointF(x, y + metrics.ascent()), text);
        }
        m_p.restore();
    }

    QPainter& m_p;
    const DrawContext& m_ctx;
    const RenderInput& m_input;
    const DrawSettings& m_settings;
    const GraphicCache& m_graphics;
    DeviceMapping m_map;
    CardFonts m_fonts;
    QFont m_font;            // the font in hand: the last object font made
    uint32_t m_colour = 0;   // the text colour of the object being drawn
};

} // namespace

// Fails only when the painter is inactive or has no device; any other problem leaves objects out
// and still returns success.
platform::Status DrawCard(QPainter& painter, const DrawContext& context, const DrawOptions& options)
{
    if (!painter.isActive() || !painter.device())
        return platform::Fail(QStringLiteral("The card cannot be drawn: the painter is not active."));
    const DrawSettings& settings = context.settings;
    // A preview draws at the placement's alternate position, a print at the card position.
    const int position = options.preview ? context.placement.alternatePosition : context.placement.cardPosition;

    bool front = true;
    bool back = true;
    switch (options.sides) {
    case Sides::Front: back = false; break;
    case Sides::Back: front = false; break;
    case Sides::Both: break;
    // PrintSide bit 1 selects the front and bit 2 the back, so 3 draws both, while 0 draws neither
    // and still succeeds.
    case Sides::ByPrintSide:
        front = (settings.printSide & 1) != 0;
        back = (settings.printSide & 2) != 0;
        break;
    }

    // Used only when the caller gave no cache. It lives until the function returns, longer than
    // the CardPainter that refers to it, and every file is read anew on each such call.
    GraphicCache ownGraphics;
    if (!context.graphics)
        ownGraphics.prepare(context.input);
    // Painter state, including the background mode and render hints set here, is restored before
    // returning.
    painter.save();
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    CardPainter card(painter, context, context.graphics ? *context.graphics : ownGraphics);
    // The front is drawn before the back.
    if (front)
        card.drawSide(true, position);
    if (back)
        card.drawSide(false, position);
    painter.restore();
    return {};
}

} // namespace render
