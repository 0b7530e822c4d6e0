/*
 * Checks how shapes, photos and graphic files are drawn by rendering small CardBuilder designs and
 * sampling colours at millimetre positions. Shape rows reuse label fields: content "0" or "1" for
 * solid or outline, fontSize for border width in tenths of a millimetre, fontColour for the fill,
 * and borderCol for the outline. A hidden user field can choose a shape's colour, or a multilink
 * graphic's file, through a quoted pair list. Graphic contents are appended to the card's photo
 * directory. A GraphicCache filled by prepare is what drawing reads, until prepare runs again.
 */
#include "tests/render/drawing/DrawingFixture.h"

#include <QDir>
#include <QFile>

#include <vector>

namespace {

using carddb::CardBuilder;
using carddb::ObjectRow;
using cardstore::CardState;
using FT = carddb::FieldType;

class PictureObjectsTest : public DrawingTest {
protected:
    // A picture file of one colour below the program directory.
    void writePicture(const QString& relative, QColor colour, const char* format)
    {
        // Every picture is 40 × 30 pixels of a single colour. It is saved under the temporary home
        // in the format the caller names.
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(colour);
        const QString path = tmp.file(relative);
        ASSERT_TRUE(picture.save(path, format)) << path.toStdString();
    }
};

struct Probe {
    double x, y;   // millimetres on the card
    QColor colour;
};

// PxPoint truncates each millimetre position to a whole pixel, and Near allows 24 per channel.
void ExpectProbes(const QImage& image, const std::vector<Probe>& probes, const char* what)
{
    for (const Probe& p : probes) {
        const QRgb c = image.pixel(PxPoint(p.x, p.y));
        EXPECT_TRUE(Near(c, p.colour)) << what << ": at " << p.x << "," << p.y << " mm " << Describe(c).toStdString();
    }
}

TEST_F(PictureObjectsTest, Shapes)
{
    struct Case {
        const char* what;
        carddb::FieldType kind;
        bool solid;
        bool outline;
        double widthTenths;   // border width, tenths of a millimetre
        std::vector<Probe> probes;   // shape at 10, 10, size 20 × 10 mm
    };
    // All shapes sit at 10, 10. Probes 0.2 mm inside the edges fall on the fill or outline, and a
    // probe at 9.5 mm lies outside. For ovals and circles, points 0.5 mm inside the bounding
    // corners lie outside the curve and stay white.
    const Case cases[] = {
        {"solid rectangle", FT::Rectangle, true, false, 0,
         {{20, 15, Qt::red}, {10.2, 10.2, Qt::red}, {29.8, 19.8, Qt::red}, {9.5, 15, Qt::white}}},
        {"outline rectangle 1 mm", FT::Rectangle, false, true, 10,
         {{20, 15, Qt::white}, {10.2, 15, Qt::blue}, {20, 19.8, Qt::blue}}},
        {"solid rectangle with outline", FT::Rectangle, true, true, 10, {{20, 15, Qt::red}, {10.2, 15, Qt::blue}}},
        {"oval inscribed", FT::Oval, true, false, 0, {{20, 15, Qt::red}, {10.5, 10.5, Qt::white}, {29.5, 19.5, Qt::white}}},
        {"circle inscribed", FT::Circle, true, false, 0, {{20, 15, Qt::red}, {10.5, 19.5, Qt::white}}},
        {"rounded rectangle: 1 mm corners for 10 mm", FT::RoundedRectangle, true, false, 0,
         {{15, 15, Qt::red}, {10.15, 10.15, Qt::white}, {11.2, 10.15, Qt::red}, {10.15, 11.2, Qt::red}}},
        {"neither fill nor outline draws nothing", FT::Rectangle, false, false, 10, {{20, 15, Qt::white}, {10.2, 15, Qt::white}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        CardBuilder design;
        // Rounded rectangles are 10 mm wide so that their radius is 39 thou.
        ObjectRow& shape = AddShape(design, c.kind, 10, 10, c.kind == FT::RoundedRectangle ? 10 : 20, 10);
        if (c.kind == FT::RoundedRectangle) {
            shape.width = 10;
            shape.height = 10;
        }
        // Content "1" leaves the shape unfilled, so with borderOn false the last case draws
        // nothing.
        shape.content = c.solid ? QStringLiteral("0") : QStringLiteral("1");
        shape.borderOn = c.outline;
        // A fontSize of 10 tenths gives a 1 mm outline.
        shape.fontSize = c.widthTenths;
        shape.fontColour = WinRed;
        shape.borderCol = WinBlue;
        ExpectProbes(render(loadCard(design, QStringLiteral("Shape%1").arg(n++))), c.probes, c.what);
    }
}

// A border under 0.1 mm is a pen of width 0 in compatible printing: a
// one-pixel line, never a missing outline.
TEST_F(PictureObjectsTest, ThinOutlineIsAtLeastOnePixel)
{
    // The same thin outline is drawn with BackwardsCompPrinting off and on, and both must show it.
    for (const char* compatible : {"0", "1"}) {
        SCOPED_TRACE(compatible);
        setProgramIni(QStringLiteral("Print"), QStringLiteral("BackwardsCompPrinting"), QLatin1String(compatible));
        CardBuilder design;
        ObjectRow& shape = AddShape(design, FT::Rectangle, 10, 10, 20, 10);
        shape.content = QStringLiteral("1");
        shape.borderOn = true;
        // The border width is far below one tenth of a millimetre.
        shape.fontSize = 0.05;
        shape.borderCol = WinBlue;
        const QImage image = render(loadCard(design, QStringLiteral("Thin%1").arg(QLatin1String(compatible))));
        // The region is one pixel row across the left edge at x = 10 mm. The line must be found
        // there and be at most 2 pixels wide.
        const QRect edge = InkBox(image, QRect(PxPoint(8, 15), PxPoint(12, 15)));
        ASSERT_FALSE(edge.isNull());
        EXPECT_LE(edge.width(), 2);
        EXPECT_TRUE(InkBox(image, QRect(PxPoint(15, 14), PxPoint(25, 16))).isNull());   // the inside stays empty
    }
}

TEST_F(PictureObjectsTest, FlashColourFollowsTheField)
{
    struct Case {
        QString value;
        QColor fill;
    };
    // "visitor" matches the pair for "VISITOR", so values match regardless of case. Values with no
    // pair, including the empty one, keep the shape's own green; the empty value does not pick the
    // pairs whose values are empty.
    const Case cases[] = {
        {QStringLiteral("visitor"), Qt::blue},
        {QStringLiteral("STAFF"), Qt::red},
        {QStringLiteral("contractor"), Qt::green},
        {QString(), Qt::green},
    };
    CardBuilder design;
    design.userField(QStringLiteral("Status"), 50, 40, 30, 8).visible = false;
    ObjectRow& shape = AddShape(design, FT::Rectangle, 10, 10, 20, 10);
    shape.fontColour = WinGreen;
    shape.flash = true;
    shape.flashField = QStringLiteral("Status");
    // The list alternates a colour and a field value: red goes with STAFF and blue with VISITOR.
    shape.flashLinks = QStringLiteral("\"%1\",\"STAFF\",\"%2\",\"VISITOR\",\"16777215\",\"\",\"16777215\",\"\"")
                           .arg(qint64(WinRed))
                           .arg(qint64(WinBlue));
    CardState& card = loadCard(design);
    for (const Case& c : cases) {
        // The one loaded card is rendered again after each change to the field value it holds.
        card.fields.values[1] = c.value;
        ExpectProbes(render(card), {{20, 15, c.fill}}, qPrintable(c.value));
    }
}

TEST_F(PictureObjectsTest, PhotosShowTheirSlotsCropped)
{
    CardBuilder design;
    // Three photo objects use slots a, b and c. The loaded card holds photos only for the first
    // two, as the next assertion requires.
    design.photo(QLatin1Char('a'), QStringLiteral("Photo"), 5, 5, 20, 20);
    design.photo(QLatin1Char('b'), QStringLiteral("Second"), 30, 5, 20, 20);
    design.photo(QLatin1Char('c'), QStringLiteral("Third"), 55, 5, 20, 20).borderOn = true;
    CardState& card = loadCard(design);
    ASSERT_TRUE(card.photo(1) && card.photo(2));

    // A 100 × 100 picture is red on its left half and blue on its right.
    QImage halves(100, 100, QImage::Format_RGB888);
    halves.fill(Qt::red);
    for (int y = 0; y < 100; ++y)
        for (int x = 50; x < 100; ++x)
            halves.setPixelColor(x, y, Qt::blue);
    ASSERT_TRUE(card.photo(1)->image.assign(halves).ok());
    // While photoAEmpty is still set, the assigned picture is not drawn.
    ExpectProbes(render(card), {{7, 15, Qt::white}, {23, 15, Qt::white}},
                 "a picture in a slot that holds no photo of this card (a new card's blank) shows nothing");

    // With the flag cleared, the whole picture is scaled into the 20 × 20 mm frame: red at 7 mm,
    // blue at 23 mm. The second slot is still marked empty, and the third slot has no photo.
    card.photoAEmpty = false;
    ExpectProbes(render(card), {{7, 15, Qt::red}, {23, 15, Qt::blue}, {40, 15, Qt::white}, {65, 15, Qt::white}},
                 "whole picture; empty second slot; no third slot");

    // Cropping to the right half leaves only blue, so both probes in the first frame turn blue.
    card.photo(1)->crop = QRect(50, 0, 50, 100);
    QImage green(10, 10, QImage::Format_RGB888);
    green.fill(Qt::green);
    ASSERT_TRUE(card.photo(2)->image.assign(green).ok());
    card.photoBEmpty = false;
    ExpectProbes(render(card), {{7, 15, Qt::blue}, {23, 15, Qt::blue}, {40, 15, Qt::green}, {65, 15, Qt::white}},
                 "crop of slot 1; second photo from slot 2");
    // Scaled down to 20 dpi first (the 50-pixel crop to 16 pixels), the
    // crop still fills the frame.
    RenderRequest printed;
    // photoDpi asks for the photo to be scaled to 20 dpi before it is drawn.
    printed.photoDpi = 20;
    ExpectProbes(render(card, printed), {{7, 15, Qt::blue}, {23, 15, Qt::blue}, {40, 15, Qt::green}},
                 "crop of slot 1 at a printer's resolution");
}

TEST_F(PictureObjectsTest, GraphicPathIsThePhotoDirectoryFollowedByTheContent)
{
    // Stafflogo.JPG sits beside the Staff directory, not inside it. It is found only when the
    // content has no leading backslash.
    writePicture(QStringLiteral("Cards/Staff/logo.JPG"), Qt::green, "JPEG");
    writePicture(QStringLiteral("Cards/Stafflogo.JPG"), Qt::blue, "JPEG");
    writePicture(QStringLiteral("Cards/Staff/Mixed.PNG"), Qt::red, "PNG");
    tmp.write(QStringLiteral("Cards/Staff/notes.xyz"), "not a picture");
    tmp.write(QStringLiteral("Cards/Staff/broken.png"), "not a picture");
    tmp.write(QStringLiteral("Cards/Staff/broken.wmf"), "not a metafile");

    struct Case {
        QString content;
        QColor colour;
    };
    // "\mixed.png" is expected to find Mixed.PNG despite the different case. A missing file, an
    // unknown extension and undecodable PNG or WMF data all leave the frame white.
    const Case cases[] = {
        {QStringLiteral("\\logo.JPG"), Qt::green},
        {QStringLiteral("logo.JPG"), Qt::blue},
        {QStringLiteral("\\mixed.png"), Qt::red},
        {QStringLiteral("\\missing.png"), Qt::white},
        {QStringLiteral("\\notes.xyz"), Qt::white},
        {QStringLiteral("\\broken.png"), Qt::white},
        {QStringLiteral("\\broken.wmf"), Qt::white},
    };
    int n = 0;
    for (const Case& c : cases) {
        CardBuilder design;
        ObjectRow& graphic = design.label(QString(), 10, 10, 20, 10);
        graphic.fieldType = carddb::StoredCode(FT::Graphic);
        graphic.content = c.content;
        CardState& card = loadCard(design, QStringLiteral("Staff%1").arg(n++));
        // The content is appended to this directory as written. With the backslash, "\logo.JPG"
        // gives .../Staff\logo.JPG; without it, "logo.JPG" gives .../Stafflogo.JPG.
        card.photoDirectory = QDir::toNativeSeparators(tmp.file(QStringLiteral("Cards/Staff")));
        // The three probes lie near both corners and at the centre of the 10..30 × 10..20 mm
        // frame. A match at all three shows the picture is stretched over the whole frame.
        ExpectProbes(render(card), {{11, 11, c.colour}, {20, 15, c.colour}, {29, 19, c.colour}}, qPrintable(c.content));
    }
}

TEST_F(PictureObjectsTest, MultipleGraphicsFollowTheirField)
{
    writePicture(QStringLiteral("Cards/Test/red.png"), Qt::red, "PNG");
    writePicture(QStringLiteral("Cards/Test/blue.png"), Qt::blue, "PNG");
    writePicture(QStringLiteral("Cards/Test/green.png"), Qt::green, "PNG");
    CardBuilder design;
    design.userField(QStringLiteral("Grade"), 50, 40, 30, 8).visible = false;
    ObjectRow& graphic = design.label(QString(), 10, 10, 20, 10);
    graphic.fieldType = carddb::StoredCode(FT::Graphic);
    // The content "multilink" makes the graphic take its file from flashLinks, keyed by the Grade
    // field.
    graphic.content = QStringLiteral("multilink");
    graphic.flashField = QStringLiteral("Grade");
    // The pairs are file then value: red.png for "", blue.png for "B", no file for "C", and
    // green.png for "c".
    graphic.flashLinks = QStringLiteral("\"\\red.png\",\"\",\"\\blue.png\",\"B\",\"\",\"C\",\"\\green.png\",\"c\"");
    CardState& card = loadCard(design);
    struct Case {
        QString value;
        QColor colour;
    };
    // "C" skips its file-less pair and matches "c", so it shows green. "Z" and the empty value
    // both get red.png.
    const Case cases[] = {
        {QStringLiteral("B"), Qt::blue},
        {QStringLiteral("C"), Qt::green},   // the pair without a picture never matches
        {QStringLiteral("Z"), Qt::red},
        {QString(), Qt::red},
    };
    for (const Case& c : cases) {
        card.fields.values[1] = c.value;
        ExpectProbes(render(card), {{20, 15, c.colour}}, qPrintable(c.value));
    }
}

TEST_F(PictureObjectsTest, GraphicsAreDecodedOnceAndARepaintReadsNoFile)
{
    writePicture(QStringLiteral("Cards/Test/logo.png"), Qt::green, "PNG");
    // The left 20 pixels are opaque blue and the rest is fully transparent. Drawn into the 40..60
    // mm frame, this gives blue at 44 mm and the white card at 56 mm.
    QImage halfClear(40, 30, QImage::Format_ARGB32);
    halfClear.fill(Qt::transparent);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 20; ++x)
            halfClear.setPixelColor(x, y, Qt::blue);
    ASSERT_TRUE(halfClear.save(tmp.file(QStringLiteral("Cards/Test/clear.png")), "PNG"));
    CardBuilder design;
    ObjectRow& logo = design.label(QString(), 10, 10, 20, 10);
    logo.fieldType = carddb::StoredCode(FT::Graphic);
    logo.content = QStringLiteral("\\logo.png");
    ObjectRow& clear = design.label(QString(), 40, 10, 20, 10);
    clear.fieldType = carddb::StoredCode(FT::Graphic);
    clear.content = QStringLiteral("\\clear.png");
    CardState& card = loadCard(design);
    card.photoDirectory = QDir::toNativeSeparators(tmp.file(QStringLiteral("Cards/Test")));

    const render::RenderInput input = cardstore::CardRenderInput(card);
    // Default-constructed settings are used here instead of the ones read from the ini file.
    const render::DrawSettings settings;
    // The cache is filled from the input by prepare. DrawCard reads it through the fourth member
    // of the context.
    render::GraphicCache graphics;
    graphics.prepare(input);
    const auto draw = [&] {
        QImage image = WhitePicture(QSize(PxI(85.6), PxI(54)));
        QPainter painter(&image);
        EXPECT_TRUE(render::DrawCard(painter, {input, settings, OneCard(), &graphics}).ok());
        return image;
    };
    // A transparent part shows the card under it, not black.
    ExpectProbes(draw(), {{20, 15, Qt::green}, {44, 15, Qt::blue}, {56, 15, Qt::white}}, "prepared");

    // Drawing uses what was prepared: a file gone since changes no repaint.
    ASSERT_TRUE(QFile::remove(tmp.file(QStringLiteral("Cards/Test/logo.png"))));
    // The image decoded at the first prepare is still drawn.
    ExpectProbes(draw(), {{20, 15, Qt::green}}, "file removed, not prepared again");

    // Preparing again notices the changed file.
    QImage red(60, 30, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(tmp.file(QStringLiteral("Cards/Test/logo.png")), "PNG"));
    // A second prepare reads the replaced file, so the next drawing shows red.
    graphics.prepare(input);
    ExpectProbes(draw(), {{20, 15, Qt::red}}, "changed file prepared again");
}

} // namespace
