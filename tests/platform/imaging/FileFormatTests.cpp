/*
 * Tests the FileFormat table of nine codes, 0 to 8, and two helpers built on it: PictureFileName,
 * which puts a code's extension on a path, and LoadFormatForExtension, which maps a path's
 * extension back to a code.
 */
#include "platform/imaging/FileFormat.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(FileFormat, TableCoversCodesZeroToEightInOrder)
{
    const auto formats = FileFormat::all();
    ASSERT_EQ(formats.size(), 9u);
    // Codes 0 and 1, 2 and 3, and 6 and 7 share an extension, so the extension alone cannot tell
    // those codes apart.
    const char* extensions[] = {".BMP", ".BMP", ".TIF", ".TIF", ".JPG", ".PCX", ".TGA", ".TGA", ".PNG"};
    for (int code = 0; code < 9; ++code) {
        EXPECT_EQ(static_cast<int>(formats[static_cast<std::size_t>(code)].code), code);
        EXPECT_STREQ(formats[static_cast<std::size_t>(code)].extension, extensions[code]);
    }
    // Codes outside 0 to 8 have no entry.
    EXPECT_EQ(FileFormat::find(9), nullptr);
    EXPECT_EQ(FileFormat::find(-1), nullptr);
}

TEST(PictureFileName, ReplacesTheFileNamesExtension)
{
    struct Case {
        const char* path;
        FormatCode code;
        const char* expected;
    };
    // "abc.d" has its dot as the fourth character and loses ".d", while in "ab.c" the dot is the
    // third character, so ".BMP" is added after it.
    const Case cases[] = {
        {"/data/ph/00/00/4d/2a.JPG", FormatCode::Jpeg, "/data/ph/00/00/4d/2a.JPG"},
        {"/data/ph/photo.jpeg", FormatCode::Tiff, "/data/ph/photo.TIF"},
        {"/x.y/photo.old.bmp", FormatCode::Png, "/x.y/photo.old.PNG"},
        {"photo", FormatCode::Targa, "photo.TGA"},
        {"abc.d", FormatCode::Png, "abc.PNG"},
        // A dot before the fourth character is not an extension.
        {"ab.c", FormatCode::Bmp, "ab.c.BMP"},
        {"..\\photo", FormatCode::Pcx, "..\\photo.PCX"},
        // Nor is a dot in a directory name: the file keeps its directory.
        {"C:\\a.b\\photo", FormatCode::BmpRunLength, "C:\\a.b\\photo.BMP"},
        {"/home/op/.velk/photo", FormatCode::Jpeg, "/home/op/.velk/photo.JPG"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PictureFileName(QString::fromUtf8(c.path), c.code), QString::fromUtf8(c.expected)) << c.path;
    // A code with no table entry yields an empty name rather than a path.
    EXPECT_TRUE(PictureFileName("photo.bmp", static_cast<FormatCode>(9)).isEmpty());
}

TEST(LoadFormatForExtension, ComparesTheFirstFourCharactersIgnoringCase)
{
    struct Case {
        const char* path;
        std::optional<FormatCode> expected;
    };
    // Only four characters are compared, so ".tiff" matches ".tif" but ".jpeg" (".jpe") matches
    // nothing; ".tif" and ".tga" map to one code each, and a dot in a directory name gives no
    // extension.
    const Case cases[] = {
        {"a/b/PIC.JPG", FormatCode::Jpeg},   {"pic.png", FormatCode::Png},
        {"pic.Bmp", FormatCode::Bmp},        {"pic.tiff", FormatCode::TiffUncompressed},
        {"pic.pcx", FormatCode::Pcx},        {"pic.TGA", FormatCode::Targa},
        {"pic.jpeg", std::nullopt},          {"pic.gif", std::nullopt},
        {"pic", std::nullopt},               {"dir.png/pic", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoadFormatForExtension(QString::fromUtf8(c.path)), c.expected) << c.path;
}

} // namespace
