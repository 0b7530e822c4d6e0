/*
 * Holds the fixed table of picture formats and derives file names and load codes from path
 * extensions. The table is indexed directly by code, so find is a bounds check and an array
 * access. PictureFileName replaces or appends the format's upper-case extension, and
 * LoadFormatForExtension maps a lower-case extension prefix to a code.
 */
#include "platform/imaging/FileFormat.h"

#include <array>

namespace platform {

namespace {

using C = FileFormat::Compression;

// Row i must hold code i because find indexes the array by the numeric code; reordering rows or
// adding a code out of sequence breaks every lookup. Codes 2 and 3 share ".TIF".
constexpr std::array<FileFormat, 9> kFormats{{
    {FormatCode::Bmp, ".BMP", "BMP", C::None},
    {FormatCode::BmpRunLength, ".BMP", "BMP run-length", C::RunLength},
    {FormatCode::Tiff, ".TIF", "TIFF", C::None},
    {FormatCode::TiffUncompressed, ".TIF", "TIFF", C::None},
    {FormatCode::Jpeg, ".JPG", "JPEG", C::Jpeg},
    {FormatCode::Pcx, ".PCX", "PCX", C::RunLength},
    {FormatCode::TargaRunLength, ".TGA", "Targa run-length", C::RunLength},
    {FormatCode::Targa, ".TGA", "Targa", C::None},
    {FormatCode::Png, ".PNG", "PNG", C::Deflate},
}};

// Lower-case extension prefixes for loading by extension, with their codes.
struct ExtensionLoad {
    const char* extension;
    FormatCode code;
};
// First match wins. Loading by extension picks only one code per extension: ".tif" gives
// TiffUncompressed and ".tga" gives Targa, never Tiff or TargaRunLength.
constexpr std::array<ExtensionLoad, 6> kLoadByExtension{{
    {".png", FormatCode::Png},
    {".bmp", FormatCode::Bmp},
    {".tif", FormatCode::TiffUncompressed},
    {".jpg", FormatCode::Jpeg},
    {".pcx", FormatCode::Pcx},
    {".tga", FormatCode::Targa},
}};

// Index of the "." that starts the file name's extension, or -1. Dots before
// index 3 ("C:\", "..\") and dots in directory names do not count.
qsizetype ExtensionDot(const QString& path)
{
    // The scan stops before index 3, so in "..\pic" or "C:\pic" no dot counts, and a separator met
    // first means the name has no extension. Example: "dir.x\pic" gives -1, so the whole path
    // keeps its directory dot and gets the extension appended.
    for (qsizetype i = path.size() - 1; i >= 3; --i) {
        const QChar c = path.at(i);
        if (c == QLatin1Char('.'))
            return i;
        if (c == QLatin1Char('/') || c == QLatin1Char('\\'))
            return -1;
    }
    return -1;
}

// Index of the last "." of the file name (the part after the last
// separator), or -1.
qsizetype LastDotOfFileName(const QString& path)
{
    // Unlike ExtensionDot this also checks indexes 0 to 2, so the bare name ".png" has its dot at
    // 0.
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        const QChar c = path.at(i);
        if (c == QLatin1Char('.'))
            return i;
        if (c == QLatin1Char('/') || c == QLatin1Char('\\'))
            return -1;
    }
    return -1;
}

} // namespace

std::span<const FileFormat> FileFormat::all()
{
    return kFormats;
}

const FileFormat* FileFormat::find(int code)
{
    // Any code outside 0 to 8, including a negative stored value, yields null.
    if (code < 0 || code >= static_cast<int>(kFormats.size()))
        return nullptr;
    return &kFormats[static_cast<std::size_t>(code)];
}

const FileFormat* FileFormat::find(FormatCode code)
{
    return find(static_cast<int>(code));
}

QString PictureFileName(const QString& path, FormatCode code)
{
    const FileFormat* format = FileFormat::find(code);
    if (!format)
        return QString();
    const qsizetype dot = ExtensionDot(path);
    // Example with Jpeg: "photos\card.bmp" becomes "photos\card.JPG", and "card" becomes
    // "card.JPG"; the old extension is dropped whatever its case or length.
    QString name = dot >= 0 ? path.left(dot) : path;
    name += QLatin1String(format->extension);
    return name;
}

std::optional<FormatCode> LoadFormatForExtension(const QString& path)
{
    const qsizetype dot = LastDotOfFileName(path);
    if (dot < 0)
        return std::nullopt;
    // mid(dot, 4) keeps the dot and at most three more characters. For example "a.TIFF" gives
    // ".TIF" and matches, "a.jpeg" gives ".jpe" and matches nothing, and "a.pn" gives ".pn" and
    // matches nothing.
    const QString extension = path.mid(dot, 4);
    for (const ExtensionLoad& entry : kLoadByExtension) {
        if (extension.compare(QLatin1String(entry.extension), Qt::CaseInsensitive) == 0)
            return entry.code;
    }
    return std::nullopt;
}

} // namespace platform
