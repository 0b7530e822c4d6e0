/*
 * Tests ImageBuffer saving and loading, using the GraphicsMagick command line through Gm as an
 * independent reader of what was written. A parameterised round trip saves samples at 8 and 24
 * bits in each of the nine codes, then checks the file name, what gm identify reports, a
 * compression byte in the header, the pixels gm decodes and the pixels ImageBuffer loads back;
 * JPEG uses smooth samples and only needs a mean difference below 5. The other tests cover JPEG
 * quality, saving only the working area, replacing a file whose extension differs in case,
 * messages shown through a RecordingReporter, and when a load keeps or replaces the pixel buffer.
 */
#include "platform/imaging/ImageBuffer.h"
#include "tests/platform/imaging/PictureSamples.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

using namespace platform;
using imagingtest::Gm;
using imagingtest::MeanDifference;
using imagingtest::RecordingReporter;

namespace {

// An unreadable file gives an empty array, so the header check below fails on its size assertion
// instead of indexing past the end.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A header byte that tells the compression, where the command line does not.
struct HeaderByte {
    int offset = -1; // -1: no check
    // The byte expected at offset after an 8-bit save; for24 is the one expected after a 24-bit
    // save.
    int for8 = 0;
    int for24 = 0;
};

// One row per format code, giving the expected extension, what gm reports and an optional header
// byte.
struct FormatCase {
    FormatCode code;
    const char* extension;
    const char* magick;        // format reported by gm identify
    const char* gmCompression; // or null when gm does not report it
    HeaderByte header;
};

// gtest prints parameter values with this, so a failing case names its code and extension.
void PrintTo(const FormatCase& c, std::ostream* out)
{
    *out << "code " << static_cast<int>(c.code) << " " << c.extension;
}

// Rows are in code order 0 to 8; both TIFF codes expect gm to report no compression, and
// compression is checked only where gmCompression is set.
const FormatCase kFormatCases[] = {
    {FormatCode::Bmp, ".BMP", "BMP", nullptr, {30, 0, 0}},            // biCompression BI_RGB
    {FormatCode::BmpRunLength, ".BMP", "BMP", nullptr, {30, 1, 0}},   // BI_RLE8; no RLE at 24 bits
    {FormatCode::Tiff, ".TIF", "TIFF", "No", {}},
    {FormatCode::TiffUncompressed, ".TIF", "TIFF", "No", {}},
    {FormatCode::Jpeg, ".JPG", "JPEG", "JPEG", {}},
    {FormatCode::Pcx, ".PCX", "PCX", nullptr, {2, 1, 1}},             // encoding 1: run-length
    {FormatCode::TargaRunLength, ".TGA", "TGA", nullptr, {2, 9, 10}}, // image types with RLE
    {FormatCode::Targa, ".TGA", "TGA", nullptr, {2, 1, 2}},
    {FormatCode::Png, ".PNG", "PNG", "Zip", {}},
};

// Each parameter pairs a format row with a bit depth, 8 or 24.
class FormatRoundTrip : public ::testing::TestWithParam<std::tuple<FormatCase, int>> {};

TEST_P(FormatRoundTrip, WritesTheFormatThatOtherReadersDecodeAndLoadsItBack)
{
    const auto& [format, bits] = GetParam();
    // JPEG is lossy and stores no palette, so it gets smooth samples, a tolerance, and comes back
    // as 24 bits.
    const bool lossless = format.code != FormatCode::Jpeg;
    QTemporaryDir dir;
    const QImage original = lossless ? (bits == 8 ? imagingtest::Sample8() : imagingtest::Sample24())
                                     : (bits == 8 ? imagingtest::Smooth8() : imagingtest::Smooth24());

    ImageBuffer buffer;
    ASSERT_TRUE(buffer.assign(original).ok());
    ASSERT_EQ(buffer.bits(), bits);
    // The path has no extension; save adds the code's extension, and the directory must then hold
    // exactly that one file, with no temporaries left.
    const Status saved = buffer.save(dir.filePath("photo"), format.code, SaveOptions{95});
    ASSERT_TRUE(saved.ok()) << saved.error().toStdString();
    // status() is 0 after a successful operation and 1 after a failed one, as the failure tests
    // check.
    EXPECT_EQ(buffer.status(), 0);

    const QString file = dir.filePath(QStringLiteral("photo") + QLatin1String(format.extension));
    EXPECT_EQ(buffer.fileName(), file);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QFileInfo(file).fileName()});

    // What the command line makes of the file.
    const QStringList identified = Gm({"identify", "-format", "%m %w %h %C %r", file}).split(QLatin1Char(' '));
    ASSERT_EQ(identified.size(), 5);
    EXPECT_EQ(identified[0], QLatin1String(format.magick));
    EXPECT_EQ(identified[1], "300");
    EXPECT_EQ(identified[2], "9");
    if (format.gmCompression) {
        EXPECT_EQ(identified[3], QLatin1String(format.gmCompression));
    }
    // A lossless 8-bit save must give a palette picture; JPEG at 8 bits still reports "TrueColor".
    EXPECT_EQ(identified[4], bits == 8 && lossless ? "Palette" : "TrueColor");
    if (format.header.offset >= 0) {
        const QByteArray bytes = ReadAll(file);
        ASSERT_GT(bytes.size(), format.header.offset);
        // For example, TargaRunLength must write 9 at byte 2 for an 8-bit picture and 10 for a
        // 24-bit one.
        EXPECT_EQ(static_cast<uchar>(bytes[format.header.offset]), bits == 8 ? format.header.for8 : format.header.for24);
    }

    // The pixels as GraphicsMagick decodes them.
    const QString decodedPath = dir.filePath("decoded.png");
    // Converting to PNG lets QImage read gm's decoding, so the pixels are checked by a reader
    // other than ImageBuffer.
    Gm({"convert", file, decodedPath});
    const QImage decoded(decodedPath);
    ASSERT_FALSE(decoded.isNull());
    QFile::remove(decodedPath);
    if (lossless)
        EXPECT_EQ(MeanDifference(decoded, original), 0.0);
    else
        EXPECT_LT(MeanDifference(decoded, original), 5.0);

    // And loaded back into a buffer.
    ImageBuffer loaded;
    // Load takes the same extensionless path and the code, and finds the file from the code's
    // extension.
    const Status read = loaded.load(dir.filePath("photo"), format.code);
    ASSERT_TRUE(read.ok()) << read.error().toStdString();
    EXPECT_EQ(loaded.status(), 0);
    EXPECT_EQ(loaded.bits(), lossless ? bits : 24);
    // The working area corners are inclusive, so a 300 by 9 picture loads with {0, 0, 299, 8}.
    EXPECT_EQ(loaded.workingArea(), (WorkingArea{0, 0, 299, 8}));
    if (lossless)
        EXPECT_EQ(MeanDifference(loaded.image(), original), 0.0);
    else
        EXPECT_LT(MeanDifference(loaded.image(), original), 5.0);
}

// 9 rows times 2 depths give 18 tests, named like "Code7Bits24".
INSTANTIATE_TEST_SUITE_P(AllCodes, FormatRoundTrip,
                         ::testing::Combine(::testing::ValuesIn(kFormatCases), ::testing::Values(8, 24)),
                         [](const auto& info) {
                             return "Code" + std::to_string(static_cast<int>(std::get<0>(info.param).code)) +
                                    "Bits" + std::to_string(std::get<1>(info.param));
                         });

// gm's %Q reads back the quality stored in each file, and the lower quality must also give the
// smaller file.
TEST(ImageBufferSave, JpegQualityIsWrittenAndChangesTheSize)
{
    QTemporaryDir dir;
    ImageBuffer buffer;
    ASSERT_TRUE(buffer.assign(imagingtest::Sample24(200, 120)).ok());
    ASSERT_TRUE(buffer.save(dir.filePath("low"), FormatCode::Jpeg, SaveOptions{20}).ok());
    ASSERT_TRUE(buffer.save(dir.filePath("high"), FormatCode::Jpeg, SaveOptions{95}).ok());
    EXPECT_EQ(Gm({"identify", "-format", "%Q", dir.filePath("low.JPG")}), "20");
    EXPECT_EQ(Gm({"identify", "-format", "%Q", dir.filePath("high.JPG")}), "95");
    EXPECT_LT(QFileInfo(dir.filePath("low.JPG")).size(), QFileInfo(dir.filePath("high.JPG")).size());
}

TEST(ImageBufferSave, WritesOnlyTheWorkingArea)
{
    QTemporaryDir dir;
    const QImage original = imagingtest::Sample24(13, 7);
    ImageBuffer buffer;
    ASSERT_TRUE(buffer.assign(original).ok());
    // Inclusive corners {2, 1, 5, 3} cover 5 - 2 + 1 = 4 columns and 3 - 1 + 1 = 3 rows, which is
    // the 4 by 3 region copied for comparison below.
    buffer.setWorkingArea({2, 1, 5, 3});
    ASSERT_TRUE(buffer.save(dir.filePath("part"), FormatCode::Png).ok());

    EXPECT_EQ(Gm({"identify", "-format", "%w %h", dir.filePath("part.PNG")}), "4 3");
    const QImage written(dir.filePath("part.PNG"));
    EXPECT_EQ(MeanDifference(written, original.copy(2, 1, 4, 3)), 0.0);
    // The buffer itself is unchanged.
    EXPECT_EQ(buffer.width(), 13);
    EXPECT_EQ(buffer.workingArea(), (WorkingArea{2, 1, 5, 3}));
}

// The first save makes pic.PNG, renamed to pic.png; the second save, given "pic.jpg" and the PNG
// code, must overwrite pic.png rather than add pic.PNG, and the hidden files listed show that no
// temporary is left.
TEST(ImageBufferSave, ReplacesAnExistingFileOfAnyCaseWithoutLeavingTemporaries)
{
    QTemporaryDir dir;
    ImageBuffer buffer;
    ASSERT_TRUE(buffer.assign(imagingtest::Sample8(13, 7)).ok());
    ASSERT_TRUE(buffer.save(dir.filePath("pic"), FormatCode::Png).ok());
    ASSERT_TRUE(QFile::rename(dir.filePath("pic.PNG"), dir.filePath("pic.png")));

    ASSERT_TRUE(buffer.assign(imagingtest::Sample8(20, 4)).ok());
    ASSERT_TRUE(buffer.save(dir.filePath("pic.jpg"), FormatCode::Png).ok());

    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"pic.png"});
    EXPECT_EQ(QImage(dir.filePath("pic.png")).size(), QSize(20, 4));
}

TEST(ImageBufferSave, FailedJpegSaveShowsTheReasonOthersFailSilently)
{
    QTemporaryDir dir;
    const QString missingDir = dir.filePath("missing/photo");
    RecordingReporter reporter;
    ImageBuffer buffer(&reporter);
    ASSERT_TRUE(buffer.assign(imagingtest::Sample24(13, 7)).ok());

    // A failed PNG save sets status 1 but shows nothing.
    const Status png = buffer.save(missingDir, FormatCode::Png);
    EXPECT_FALSE(png.ok());
    EXPECT_EQ(buffer.status(), 1);
    EXPECT_TRUE(reporter.shown.empty());

    // A failed JPEG save shows the reason number from SaveError with a stop icon and returns the
    // same text as its error.
    const Status jpeg = buffer.save(missingDir, FormatCode::Jpeg);
    EXPECT_FALSE(jpeg.ok());
    EXPECT_EQ(buffer.status(), 1);
    const QString text = QStringLiteral("Cannot save photo image\n\nreason %1").arg(int(SaveError::CannotCreateFile));
    EXPECT_EQ(jpeg.error(), text);
    ASSERT_EQ(reporter.shown.size(), 1u);
    EXPECT_EQ(reporter.shown[0].text, text);
    EXPECT_EQ(reporter.shown[0].caption, "Velkarion");
    EXPECT_EQ(reporter.shown[0].icon, Message::Icon::Stop);

    // Nothing to write: an empty picture is a failure too, never an empty file.
    ImageBuffer empty(&reporter);
    EXPECT_FALSE(empty.save(dir.filePath("blank"), FormatCode::Jpeg).ok());
    EXPECT_EQ(reporter.shown.back().text,
              QStringLiteral("Cannot save photo image\n\nreason %1").arg(int(SaveError::NoPicture)));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("blank.JPG")));
}

// Code 9 has no table entry, so save creates no file and load fails, both setting status 1.
TEST(ImageBufferSave, FormatCodeAboveEightFailsWithoutTouchingFiles)
{
    QTemporaryDir dir;
    ImageBuffer buffer;
    ASSERT_TRUE(buffer.assign(imagingtest::Sample24(13, 7)).ok());
    EXPECT_FALSE(buffer.save(dir.filePath("photo"), static_cast<FormatCode>(9)).ok());
    EXPECT_EQ(buffer.status(), 1);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_FALSE(buffer.load(dir.filePath("photo"), static_cast<FormatCode>(9)).ok());
    EXPECT_EQ(buffer.status(), 1);
}

TEST(ImageBufferLoad, UnreadableTargaShowsCannotLoadGraphicOthersFailSilently)
{
    QTemporaryDir dir;
    {
        QFile bad(dir.filePath("bad.tga"));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write("not a targa picture at all");
        QFile badPng(dir.filePath("bad.png"));
        ASSERT_TRUE(badPng.open(QIODevice::WriteOnly));
        badPng.write("not a png picture at all");
    }
    RecordingReporter reporter;
    ImageBuffer buffer(&reporter);
    // The buffer holds a picture before each failed load, so isNull afterwards shows that a failed
    // load empties it.
    ASSERT_TRUE(buffer.allocate(10, 10, 24).ok());

    EXPECT_FALSE(buffer.load(dir.filePath("bad.png"), FormatCode::Png).ok());
    EXPECT_TRUE(reporter.shown.empty());
    EXPECT_TRUE(buffer.isNull());
    EXPECT_EQ(buffer.status(), 1);

    for (FormatCode code : {FormatCode::Targa, FormatCode::TargaRunLength}) {
        reporter.shown.clear();
        ASSERT_TRUE(buffer.allocate(10, 10, 24).ok());
        EXPECT_FALSE(buffer.load(dir.filePath("bad.tga"), code).ok());
        EXPECT_TRUE(buffer.isNull());
        EXPECT_EQ(buffer.status(), 1);
        ASSERT_EQ(reporter.shown.size(), 1u);
        // The file on disk is bad.tga, yet the message names bad.TGA, the code's extension, so the
        // load found the file regardless of case.
        EXPECT_EQ(reporter.shown[0].text, "cannot load graphic " + dir.filePath("bad.TGA"));
        EXPECT_EQ(reporter.shown[0].caption, "Velkarion");
        EXPECT_EQ(reporter.shown[0].icon, Message::Icon::None);
    }

    // A missing Targa file is a failed load like any other.
    reporter.shown.clear();
    // No file named absent exists with any extension, and the Targa code still shows its message.
    EXPECT_FALSE(buffer.load(dir.filePath("absent"), FormatCode::Targa).ok());
    EXPECT_EQ(reporter.shown.size(), 1u);
}

TEST(ImageBufferLoad, ContentOfAnotherFormatDoesNotLoad)
{
    QTemporaryDir dir;
    ImageBuffer buffer;
    ASSERT_TRUE(buffer.assign(imagingtest::Sample8(13, 7)).ok());
    ASSERT_TRUE(buffer.save(dir.filePath("pic"), FormatCode::Png).ok());
    // PNG bytes under a .PCX name must fail, so the loader goes by the content as well as the
    // name.
    ASSERT_TRUE(QFile::copy(dir.filePath("pic.PNG"), dir.filePath("pic.PCX")));
    EXPECT_FALSE(buffer.load(dir.filePath("pic"), FormatCode::Pcx).ok());
    EXPECT_TRUE(buffer.isNull());
}

TEST(ImageBufferLoad, SameSizeAndDepthKeepsThePixelBufferOtherwiseItIsReplaced)
{
    QTemporaryDir dir;
    ImageBuffer writer;
    ASSERT_TRUE(writer.assign(imagingtest::Sample8(40, 30, 0)).ok());
    ASSERT_TRUE(writer.save(dir.filePath("a"), FormatCode::Bmp).ok());
    ASSERT_TRUE(writer.assign(imagingtest::Sample8(40, 30, 3)).ok());
    ASSERT_TRUE(writer.save(dir.filePath("b"), FormatCode::Bmp).ok());
    ASSERT_TRUE(writer.assign(imagingtest::Sample24(40, 30)).ok());
    ASSERT_TRUE(writer.save(dir.filePath("c"), FormatCode::Bmp).ok());
    ASSERT_TRUE(writer.assign(imagingtest::Sample8(41, 30)).ok());
    ASSERT_TRUE(writer.save(dir.filePath("d"), FormatCode::Bmp).ok());

    ImageBuffer buffer;
    ASSERT_TRUE(buffer.load(dir.filePath("a"), FormatCode::Bmp).ok());
    // Kept so the next load can be checked for reusing the same pixel memory.
    const uchar* pixels = buffer.image().constBits();
    // Set before the next load so that the load's reset of the working area to the whole picture
    // can be seen.
    buffer.setWorkingArea({3, 3, 4, 4});

    ASSERT_TRUE(buffer.load(dir.filePath("b"), FormatCode::Bmp).ok());
    // Same size and depth: the pixel memory is reused, its content replaced, and the working area
    // reset to {0, 0, 39, 29}.
    EXPECT_EQ(buffer.image().constBits(), pixels);
    EXPECT_EQ(MeanDifference(buffer.image(), imagingtest::Sample8(40, 30, 3)), 0.0);
    EXPECT_EQ(buffer.workingArea(), (WorkingArea{0, 0, 39, 29}));
    EXPECT_EQ(buffer.fileName(), dir.filePath("b.BMP"));

    // A different depth (24 bits), and below a different width (41), replace the buffer rather
    // than reuse it.
    ASSERT_TRUE(buffer.load(dir.filePath("c"), FormatCode::Bmp).ok());
    EXPECT_EQ(buffer.bits(), 24);
    EXPECT_EQ(MeanDifference(buffer.image(), imagingtest::Sample24(40, 30)), 0.0);

    ASSERT_TRUE(buffer.load(dir.filePath("d"), FormatCode::Bmp).ok());
    EXPECT_EQ(buffer.bits(), 8);
    EXPECT_EQ(buffer.width(), 41);
    EXPECT_EQ(MeanDifference(buffer.image(), imagingtest::Sample8(41, 30)), 0.0);
}

TEST(ImageBufferLoad, ByExtensionFindsTheFileWhateverTheCase)
{
    QTemporaryDir dir;
    ImageBuffer writer;
    ASSERT_TRUE(writer.assign(imagingtest::Sample24(13, 7)).ok());
    ASSERT_TRUE(writer.save(dir.filePath("shot"), FormatCode::Jpeg).ok());
    ASSERT_TRUE(QFile::rename(dir.filePath("shot.JPG"), dir.filePath("shot.jpg")));
    ASSERT_TRUE(QFile::copy(dir.filePath("shot.jpg"), dir.filePath("shot.jpeg")));

    ImageBuffer buffer;
    // loadByExtension finds shot.jpg on disk from "shot.JPG", and fileName reports the name as it
    // was given.
    ASSERT_TRUE(buffer.loadByExtension(dir.filePath("shot.JPG")).ok());
    EXPECT_EQ(buffer.width(), 13);
    EXPECT_EQ(buffer.fileName(), dir.filePath("shot.JPG"));

    buffer.release();
    // ".jpeg" maps to no format code, so the load fails even though the file exists, and the
    // released buffer stays null.
    EXPECT_FALSE(buffer.loadByExtension(dir.filePath("shot.jpeg")).ok());
    EXPECT_TRUE(buffer.isNull());
}

} // namespace
