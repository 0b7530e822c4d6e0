#pragma once

#include "carddb/Schema.h"
#include "platform/core/ProfileFile.h"
#include "cardstore/CardRenderInput.h"
#include "render/drawing/DrawCard.h"
#include "tests/cardstore/CardFixture.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <list>

// Card pictures are drawn at this resolution.
constexpr int TestDpi = 300;

// Device pixels at TestDpi of millimetres as the card keeps them
// (thousandths of an inch, fraction dropped).
inline double Px(double mm) { return carddb::MmToThou(mm) * TestDpi / 1000.0; }
inline int PxI(double mm) { return static_cast<int>(std::lround(Px(mm))); }
inline QPoint PxPoint(double xMm, double yMm) { return QPoint(static_cast<int>(Px(xMm)), static_cast<int>(Px(yMm))); }
// The device rectangle of an object placed at x, y (mm) of size w × h (mm).
inline QRect PxRect(double x, double y, double w, double h)
{
    const int left = static_cast<int>(std::lround(Px(x)));
    const int top = static_cast<int>(std::lround(Px(y)));
    return QRect(QPoint(left, top), QPoint(static_cast<int>(std::lround(Px(x) + Px(w))) - 1,
                                           static_cast<int>(std::lround(Px(y) + Px(h))) - 1));
}

inline bool IsInk(QRgb c) { return qRed(c) < 128 || qGreen(c) < 128 || qBlue(c) < 128; }

// Bounding box of the ink (any channel below half) inside region; null when
// there is none.
inline QRect InkBox(const QImage& image, const QRect& region)
{
    QRect box;
    const QRect r = region.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (IsInk(image.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

// Rows of ink separated by blank rows inside region (lines of text).
inline int InkBands(const QImage& image, const QRect& region)
{
    int bands = 0;
    bool inBand = false;
    const QRect r = region.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        bool ink = false;
        for (int x = r.left(); x <= r.right() && !ink; ++x)
            ink = IsInk(image.pixel(x, y));
        if (ink && !inBand)
            ++bands;
        inBand = ink;
    }
    return bands;
}

inline bool Near(QRgb c, QColor expected, int tolerance = 24)
{
    return std::abs(qRed(c) - expected.red()) <= tolerance && std::abs(qGreen(c) - expected.green()) <= tolerance
           && std::abs(qBlue(c) - expected.blue()) <= tolerance;
}

inline int DifferentPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return n;
}

inline QString Describe(QRgb c) { return QStringLiteral("rgb(%1,%2,%3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c)); }

// Windows RGB values (red in the low byte).
constexpr double WinRed = 255;
constexpr double WinGreen = 255 << 8;
constexpr double WinBlue = 255 << 16;

// A shape row (solid unless content is changed from "0").
inline carddb::ObjectRow& AddShape(carddb::CardBuilder& design, carddb::FieldType kind, double x, double y, double w,
                                   double h)
{
    carddb::ObjectRow& row = design.label(QString(), x, y, w, h);
    row.fieldType = carddb::StoredCode(kind);
    row.content = QStringLiteral("0");
    row.fontSize = 0;
    return row;
}

// A white picture whose resolution is TestDpi.
inline QImage WhitePicture(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    const int dpm = static_cast<int>(std::lround(TestDpi / 0.0254));
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.fill(Qt::white);
    return image;
}

// One card position of cardWidth × cardHeight millimetres at the page
// origin; print mode 3 (the back drawn where the front is).
inline render::CardPlacement OneCard(double widthMm = 85.6, double heightMm = 54)
{
    render::CardPlacement p;
    p.layout.cardWidth = carddb::MmToThou(widthMm);
    p.layout.cardHeight = carddb::MmToThou(heightMm);
    p.printMode = render::PrintMode::DoubleSided;
    return p;
}

// Cards written with CardBuilder, loaded, and drawn onto pictures.
class DrawingTest : public CardFixture {
protected:
    struct RenderRequest {
        render::DrawOptions options;
        render::CardPlacement placement = OneCard();
        QSize size = QSize(PxI(85.6), PxI(54));
        bool tempCard = false;
        bool tempText = false;
        int photoDpi = 0;
    };

    // Writes design as card name, loads it and keeps it for the test.
    cardstore::CardState& loadCard(const carddb::CardBuilder& design, const QString& name = QStringLiteral("Test"))
    {
        addCard(name, design);
        cardstore::CardState& state = m_cards.emplace_back();
        load(state, name);
        return state;
    }

    void setProgramIni(const QString& section, const QString& key, const QString& value)
    {
        ASSERT_TRUE(platform::ProfileFile(tmp.home().programIni()).writeString(section, key, value).ok());
    }

    QImage render(const cardstore::CardState& state, const RenderRequest& request)
    {
        QImage image = WhitePicture(request.size);
        QPainter painter(&image);
        const cardstore::CardRegistry registry(tmp.home());
        render::DrawSettings settings = render::ReadDrawSettings(settings::ProgramSettings(tmp.home().programIni()));
        settings.tempCard = request.tempCard;
        settings.tempText = request.tempText;
        settings.photoDpi = request.photoDpi;
        settings.temporaryText = {registry.ReadTempCardText(state.cardName), registry.ReadTempCardFontSize(state.cardName),
                                  static_cast<uint32_t>(registry.ReadTempCardTextColor(state.cardName))};
        const render::RenderInput input = cardstore::CardRenderInput(state);
        const render::DrawContext context{input, settings, request.placement};
        const auto drawn = render::DrawCard(painter, context, request.options);
        EXPECT_TRUE(drawn.ok()) << drawn.error().toStdString();
        return image;
    }

    QImage render(const cardstore::CardState& state) { return render(state, RenderRequest{}); }

private:
    std::list<cardstore::CardState> m_cards;
};
