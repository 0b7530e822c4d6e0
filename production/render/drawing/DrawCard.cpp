#include "render/drawing/DrawCard.h"

#include "carddb/Schema.h"
#include "platform/core/FilePaths.h"
#include "platform/core/ProfileFile.h"
#include "platform/imaging/ImageBuffer.h"
#include "platform/metafile/WmfPlayer.h"
#include "render/barcodes/BarcodeData.h"
#include "render/barcodes/BarcodeRenderer.h"
#include "render/barcodes/BarcodeSettings.h"
#include "render/drawing/CardFonts.h"
#include "render/drawing/DeviceMapping.h"
#include "render/drawing/FlashLinks.h"
#include "render/formats/DateText.h"
#include "render/formats/SerialText.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <array>
#include <cmath>

namespace render {

namespace {

namespace FT = carddb::FieldType;
using cardstore::CardObject;
using cardstore::CardState;

// The program ini settings DrawCard reads at every call.
struct Settings {
    int printSide = 3;              // bit 1 front, bit 2 back
    bool compatible = false;        // BackwardsCompPrinting
    int boldWeight = 800;
    int fontPlus = 0;               // hundredths of a point
    bool ignoreDatePrintFormat = true;
    BarcodeSettings barcodes;
};

Settings ReadSettings(const cardstore::CardRegistry& registry)
{
    const platform::ProfileFile ini(registry.home().programIni());
    const QString print = QStringLiteral("Print");
    Settings s;
    s.printSide = ini.readInt(print, QStringLiteral("PrintSide"), 3);
    s.compatible = ini.readInt(print, QStringLiteral("BackwardsCompPrinting"), 0) != 0;
    s.boldWeight = BoldWeight(ini.readInt(QStringLiteral("General"), QStringLiteral("Bold"), s.compatible ? 0 : 2));
    s.fontPlus = ini.readInt(QStringLiteral("Privilege"), QStringLiteral("FontPlus"), 0);
    s.ignoreDatePrintFormat = ini.readInt(print, QStringLiteral("IgnoreDatePrintFormat"), 1) != 0;
    s.barcodes = ReadBarcodeSettings(ini.path());
    return s;
}

// Point sizes the shrink-to-fit step tries, largest first.
constexpr std::array<int, 18> StandardSizes{72, 48, 36, 28, 26, 24, 22, 20, 18, 16, 14, 12, 11, 10, 9, 8, 6, 4};

// Copies of the temporary-card text drawn at most (a guard against a tiny
// font on a large card).
constexpr int MaxPatternCopies = 20000;

QString NormalisedLineBreaks(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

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
    if (o.wordWrap)
        flags |= Qt::TextWordWrap;
    else if (!o.multiLine)
        flags |= Qt::TextSingleLine;
    return flags;
}

// The entry slot whose caption equals caption, or equals it without its
// last character; -1 when none.
int SlotByCaption(const CardState& s, const QString& caption)
{
    if (caption.isEmpty())
        return -1;
    for (int slot = 0; slot < s.userFieldCount && slot < cardstore::MaxSlots; ++slot) {
        const QString& c = s.fields.captions[slot];
        if (c == caption || c == caption.chopped(1))
            return slot;
    }
    return -1;
}

QString SlotValue(const CardState& s, int slot)
{
    return slot >= 0 && slot < cardstore::MaxSlots ? s.fields.values[slot] : QString();
}

class CardPainter {
public:
    CardPainter(QPainter& painter, const DrawContext& context, const Settings& settings)
        : m_p(painter)
        , m_ctx(context)
        , m_state(context.state)
        , m_settings(settings)
        , m_map(*painter.device())
        , m_fonts(m_map)
        , m_font(m_fonts.font(FontSpec{QStringLiteral("Arial"), DefaultFontHeight, 400, false, false}))
    {
    }

    void drawSide(bool front, int position)
    {
        const QPoint origin = CardOrigin(m_ctx.placement, position);
        if (front && m_ctx.tempCard && m_ctx.tempText)
            drawTemporaryCardText(origin);
        const int x0 = front ? origin.x() : origin.x() + BackSideShift(m_ctx.placement, position);
        for (const CardObject& o : m_state.objects)
            if (o.kind != FT::Ignored && o.visible && o.frontSide == front)
                drawObject(o, x0, origin.y());
    }

private:
    void drawObject(const CardObject& o, int x0, int y0)
    {
        const ThouRect logical = ObjectRect(x0, y0, o.left, o.top, o.width, o.height);
        const QRectF r = m_map.toDevice(logical);
        m_colour = o.colour;
        if (!o.fontName.isEmpty())
            m_font = m_fonts.font(objectFontSpec(o, o.fontSize));

        switch (o.kind) {
        case FT::Serial:
            drawText(r, SerialObjectText(m_state.currentSerial, SerialObjectDigits(o.content)),
                     Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, m_font);
            break;
        case FT::UserField:
            drawFieldText(o, r, SlotValue(m_state, m_state.fields.slotOf(o.fieldNumber)));
            break;
        case FT::DuplicateField:
            drawFieldText(o, r, SlotValue(m_state, o.duplicateSlot));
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
        default:
            // Duplicate photos, signatures, date specials, stripes and chips
            // are not drawn on the card.
            break;
        }
        if (o.border)
            drawBorder(r, o.borderColour);
    }

    FontSpec objectFontSpec(const CardObject& o, double points) const
    {
        return FontSpec{o.fontName, FontHeight(points, m_settings.fontPlus, m_settings.compatible),
                        o.bold ? m_settings.boldWeight : 400, o.italic, o.underline};
    }

    void drawText(const QRectF& r, const QString& text, int flags, const QFont& font, uint32_t colour)
    {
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
        const QFont font = o.designerAdjust != 0 ? fittingFont(o, r, value, flags) : m_font;
        drawText(r, value, flags, font);
    }

    void drawDate(const CardObject& o, const QRectF& r)
    {
        QString value = m_state.fields.values[0];
        if (value.isEmpty())
            return;
        if (!m_settings.ignoreDatePrintFormat)
            value = FormatDateForPrint(value, m_state.dateStyle, m_ctx.regional);
        drawText(r, value, ObjectFormat(o), m_font);
    }

    bool fits(const QFont& font, const QRectF& r, const QString& text, int flags) const
    {
        const QFontMetricsF metrics(font, m_p.device());
        QSizeF size;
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
        const cardstore::PhotoSlot* slot = m_state.photos[o.fieldNumber - 1].get();
        if (!slot || slot->image.isNull())
            return;
        const QImage& image = slot->image.image();
        const QRect source = slot->crop.isNull() ? image.rect() : slot->crop.intersected(image.rect());
        if (source.isEmpty())
            return;
        m_p.drawImage(r, image, source);
    }

    void drawGraphic(const CardObject& o, const QRectF& r)
    {
        QString name = o.content;
        if (name.compare(QLatin1String("multilink"), Qt::CaseInsensitive) == 0) {
            name = MultiGraphicPicture(o.flashLinks, SlotValue(m_state, SlotByCaption(m_state, o.flashField)));
            if (name.isEmpty())
                return;
        }
        // The photo directory followed directly by the stored name.
        const QString path = platform::FindPathIgnoringCase(platform::ToNativePath(m_state.photoDirectory + name));
        if (!QFileInfo(path).isFile())
            return;
        if (path.right(4).compare(QLatin1String(".wmf"), Qt::CaseInsensitive) == 0) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return;
            const QByteArray bytes = file.readAll();
            m_p.save();
            (void)platform::PlayWmf(m_p, r, bytes);   // a refused metafile draws nothing
            m_p.restore();
            return;
        }
        platform::ImageBuffer picture;
        if (!picture.loadByExtension(path) || picture.isNull())
            return;
        m_p.drawImage(r, picture.image());
    }

    QColor fillColour(const CardObject& o) const
    {
        if (o.flash) {
            bool ok = false;
            const int slot = o.flashField.toInt(&ok);
            if (ok && slot >= 0)
                if (const auto colour = FlashColour(o.flashLinks, SlotValue(m_state, slot)))
                    return ColourOf(*colour);
        }
        return ColourOf(o.colour);
    }

    // The outline pen's width in logical units; 0 without an outline.
    int penWidth(const CardObject& o) const
    {
        if (!o.outline)
            return 0;
        if (m_settings.compatible)
            return std::min(static_cast<int>(o.fontSize * 10.0), 30);
        return std::max(static_cast<int>(o.fontSize * 0.1 * 39.37 + 0.5), 1);
    }

    void drawShape(const CardObject& o, const ThouRect& logical, const QRectF& r)
    {
        if (!o.solidFill && !o.outline)
            return;
        m_p.save();
        const int width = penWidth(o);
        if (width > 0) {
            QPen pen(ColourOf(o.borderColour));
            pen.setWidthF(std::max(1.0, m_map.lengthX(width)));
            pen.setJoinStyle(Qt::MiterJoin);
            m_p.setPen(pen);
        } else {
            m_p.setPen(Qt::NoPen);
        }
        m_p.setBrush(o.solidFill ? QBrush(fillColour(o)) : QBrush(Qt::NoBrush));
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
        BarcodeSymbol symbol;
        symbol.type = o.barcodeType;
        symbol.data = BarcodeData(m_state, o, m_settings.barcodes, m_ctx.regional);
        symbol.checkDigit = o.checkDigit;
        symbol.start = o.startChar;
        symbol.stop = o.stopChar;
        symbol.colour = ColourOf(o.colour).rgb();
        symbol.reduction = m_settings.barcodes.reduction;
        symbol.bearers = m_ctx.barcodeBearers;
        symbol.temporaryCard = m_ctx.tempCard;
        m_p.save();
        (void)DrawBarcode(m_p, r, symbol);   // refused data draws nothing
        m_p.restore();
    }

    // A 1-unit solid line traced clockwise from the top-left corner.
    void drawBorder(const QRectF& r, uint32_t colour)
    {
        m_p.save();
        QPen pen(ColourOf(colour));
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
        const cardstore::CardRegistry& registry = m_ctx.registry;
        const QString card = m_state.settingsCardName.isEmpty() ? m_state.cardName : m_state.settingsCardName;
        const QString text = registry.ReadTempCardText(card) + QLatin1String("   ");
        const int height = -static_cast<int>(registry.ReadTempCardFontSize(card) * 1000 / 72);
        const QColor colour = ColourOf(static_cast<uint32_t>(registry.ReadTempCardTextColor(card)));
        if (height == 0)
            return;
        const QFont font = m_fonts.font(FontSpec{QStringLiteral("Arial"), height, 400, false, false});
        const QFontMetricsF metrics(font, m_p.device());
        const double textWidth = metrics.horizontalAdvance(text);
        const double textHeight = metrics.height();
        const double shift = metrics.horizontalAdvance(text.left(3));
        if (textWidth <= 0 || textHeight <= 0)
            return;
        const PageLayout& layout = m_ctx.placement.layout;
        const QRectF cardRect = m_map.toDevice(ObjectRect(origin.x(), origin.y(), 0, 0, layout.cardWidth, layout.cardHeight));

        m_p.save();
        m_p.setClipRect(cardRect, Qt::IntersectClip);
        m_p.setFont(font);
        m_p.setPen(colour);
        int copies = 0;
        int row = 0;
        for (double y = cardRect.top(); y < cardRect.bottom() && copies < MaxPatternCopies; y += textHeight, ++row) {
            for (double x = cardRect.left() + (row % 2 ? shift : 0.0); x < cardRect.right() && copies < MaxPatternCopies;
                 x += textWidth, ++copies)
                m_p.drawText(QPointF(x, y + metrics.ascent()), text);
        }
        m_p.restore();
    }

    QPainter& m_p;
    const DrawContext& m_ctx;
    const CardState& m_state;
    const Settings& m_settings;
    DeviceMapping m_map;
    CardFonts m_fonts;
    QFont m_font;            // the font in hand: the last object font made
    uint32_t m_colour = 0;   // the text colour of the object being drawn
};

} // namespace

platform::Status DrawCard(QPainter& painter, const DrawContext& context, const DrawOptions& options)
{
    if (!painter.isActive() || !painter.device())
        return platform::Fail(QStringLiteral("The card cannot be drawn: the painter is not active."));
    const Settings settings = ReadSettings(context.registry);
    const int position = options.preview ? context.placement.alternatePosition : context.placement.cardPosition;

    bool front = true;
    bool back = true;
    switch (options.sides) {
    case CardSides::Front: back = false; break;
    case CardSides::Back: front = false; break;
    case CardSides::ByPrintSide:
        front = (settings.printSide & 1) != 0;
        back = (settings.printSide & 2) != 0;
        break;
    }

    painter.save();
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    CardPainter card(painter, context, settings);
    if (front)
        card.drawSide(true, position);
    if (back)
        card.drawSide(false, position);
    painter.restore();
    return {};
}

} // namespace render
