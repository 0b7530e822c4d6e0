/*
 * Implements the render command, which draws one record of a card into a picture file.
 * ParseRequest turns the arguments into a RenderRequest or an exit status; RenderCommand then
 * loads the card and record, checks the card size, and allocates a white RGB32 image sized from
 * that size at the requested dpi, twice as wide for both sides. The card is drawn with the print
 * draw settings and a Placement at the page origin, and WriteImage encodes the result. WriteImage
 * replaces the target file only after the encoding succeeds.
 */
#include "cli/RenderCommands.h"

#include "carddb/Schema.h"
#include "cli/CliOptions.h"
#include "cli/CommandSupport.h"
#include "cli/LoadedCard.h"
#include "cardstore/CardRenderInput.h"
#include "cardstore/RecordStore.h"
#include "printing/PrintSettings.h"
#include "render/drawing/DrawCard.h"

#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <variant>

namespace cli {

namespace {

// Inclusive bounds for --dpi.
constexpr int MinDpi = 30;
constexpr int MaxDpi = 2400;

using render::Sides;

// Defaults apply when --dpi or --sides is absent: 300 dpi, front side.
struct RenderRequest {
    QString card;
    long long serial = 0;
    QString out;
    int dpi = 300;
    Sides sides = Sides::Front;
};

int Usage(const CliContext& ctx, const QString& message)
{
    ctx.err << message << Qt::endl;
    return ctx.usageError();
}

bool AllDigits(const QString& text)
{
    return !text.isEmpty()
           && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// The request, or the exit status of a usage error already reported.
std::variant<RenderRequest, int> ParseRequest(const CliContext& ctx)
{
    const auto parsed = CliOptions::Parse(
        ctx.args, {.flags = {},
                   .valued = {QStringLiteral("--serial"), QStringLiteral("--out"), QStringLiteral("--dpi"),
                              QStringLiteral("--sides")}});
    if (!parsed)
        return Usage(ctx, parsed.error());
    const CliOptions& opts = parsed.value();
    const auto serial = opts.value(QStringLiteral("--serial"));
    const auto out = opts.path(QStringLiteral("--out"));
    // A wrong positional count, a missing --serial or a missing or empty --out returns the usage
    // status with no message of its own.
    if (opts.positional().size() != 1 || !serial || !out || out->isEmpty())
        return ctx.usageError();

    RenderRequest r;
    r.card = opts.positional().first();
    r.out = *out;
    const auto parsedSerial = ParseSerial(*serial);
    if (!parsedSerial)
        return Usage(ctx, parsedSerial.error());
    r.serial = parsedSerial.value();
    if (const auto dpi = opts.value(QStringLiteral("--dpi"))) {
        r.dpi = dpi->toInt();
        // The digit test rejects what toInt alone would let through or misread, such as "+300", "
        // 300", "-5" or "3e2".
        if (!AllDigits(*dpi) || r.dpi < MinDpi || r.dpi > MaxDpi)
            return Usage(ctx, QStringLiteral("--dpi takes a whole number from %1 to %2.").arg(MinDpi).arg(MaxDpi));
    }
    if (const auto sides = opts.value(QStringLiteral("--sides"))) {
        if (const auto parsed = render::ParseSides(*sides))
            r.sides = *parsed;
        else
            return Usage(ctx, QStringLiteral("--sides takes front, back or both."));
    }
    return r;
}

// Thou times dpi over 1000, rounded and at least one pixel: 3370 thou at 300 dpi gives 1011
// pixels.
int Pixels(int thou, int dpi) { return std::max(1, static_cast<int>(std::lround(thou * static_cast<double>(dpi) / 1000.0))); }

// One card position of the card's size at the page origin. Front or back
// alone: double-sided mode, so the back is drawn at the origin; both: the
// back shifted beside the front by the card width.
render::CardPlacement Placement(int widthThou, int heightThou, Sides sides)
{
    render::CardPlacement p;
    p.layout.cardWidth = widthThou;
    p.layout.cardHeight = heightThou;
    p.printMode = sides == Sides::Both ? render::PrintMode::FillSheet : render::PrintMode::DoubleSided;
    return p;
}

platform::Status WriteImage(const QImage& image, const QString& path)
{
    // The format is the lower-cased extension, so "card.JPG" is written as jpg; a missing or
    // unsupported extension such as ".xyz" gives PNG bytes under that name.
    QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
    if (format.isEmpty() || !QImageWriter::supportedImageFormats().contains(format))
        format = "png";
    // QSaveFile writes aside and replaces the path only on commit, so a failed encoding, cancelled
    // here, leaves any existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return platform::Fail(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    if (!image.save(&file, format.constData())) {
        file.cancelWriting();
        return platform::Fail(QStringLiteral("Cannot write %1: the picture could not be encoded.").arg(path));
    }
    if (!file.commit())
        return platform::Fail(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    return {};
}

} // namespace

int RenderCommand(CliContext& ctx)
{
    const auto request = ParseRequest(ctx);
    if (const int* status = std::get_if<int>(&request))
        return *status;
    const RenderRequest& r = std::get<RenderRequest>(request);

    LoadedCard card(ctx);
    if (!card.load(r.card))
        return 1;
    cardstore::CardState& s = card.state();
    const cardstore::CardEnv& env = card.env();
    s.currentSerial = r.serial;
    // LoadRecordBySerial has already reported the cause, so no message is added.
    if (!cardstore::LoadRecordBySerial(s, env, r.serial))
        return 1;   // the record store has shown why

    if (!s.cardSize || s.cardSize->width <= 0 || s.cardSize->height <= 0)
        return Failed(ctx, QStringLiteral("Card \"%1\" has no card size.").arg(s.cardName));
    // A card larger than a metre on a side is a damaged CARDSIZE row, not a card.
    if (s.cardSize->width > 1000 || s.cardSize->height > 1000)
        return Failed(ctx, QStringLiteral("Card \"%1\" has a card size of %2 x %3 mm, which cannot be drawn.")
                               .arg(s.cardName)
                               .arg(s.cardSize->width)
                               .arg(s.cardSize->height));
    const int widthThou = carddb::MmToThou(s.cardSize->width);
    const int heightThou = carddb::MmToThou(s.cardSize->height);

    const int cardPixels = Pixels(widthThou, r.dpi);
    // Both sides make the picture two cards wide; the height is always one card.
    QImage image(r.sides == Sides::Both ? 2 * cardPixels : cardPixels, Pixels(heightThou, r.dpi), QImage::Format_RGB32);
    // A null image means the allocation failed; a 1000 mm side at 2400 dpi alone comes to roughly
    // 94,500 pixels.
    if (image.isNull())
        return Failed(ctx, QStringLiteral("Out of memory"));
    // Dots per inch over 0.0254 gives dots per metre: 300 dpi is stored as 11811.
    const int dotsPerMeter = static_cast<int>(std::lround(r.dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    // The picture starts white so that areas the card leaves undrawn come out white.
    image.fill(Qt::white);

    // The draw settings are read the way printing reads them, together with the print flags from
    // the registry.
    const render::DrawSettings settings =
        printing::ReadCardDrawSettings(env, s, printing::ReadPrintFlags(env.registry));
    const render::RenderInput input = cardstore::CardRenderInput(s);
    const render::DrawContext draw{input, settings, Placement(widthThou, heightThou, r.sides)};
    QPainter painter(&image);
    const platform::Status drawn = render::DrawCard(painter, draw, {.sides = r.sides});
    // The painter is ended before any error return or save, so all drawing is finished in the
    // image.
    painter.end();
    if (!drawn)
        return Failed(ctx, drawn.error());

    if (const auto written = WriteImage(image, r.out); !written)
        return Failed(ctx, written.error());
    // On success the output path goes to standard output.
    ctx.out << r.out << Qt::endl;
    return 0;
}

} // namespace cli
