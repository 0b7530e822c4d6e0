#pragma once

#include <QString>

#include <optional>
#include <span>

namespace platform {

// Picture file format codes as stored in settings (load formats, file import
// types). Codes 2 and 3 both write uncompressed TIFF.
enum class FormatCode : int {
    Bmp = 0,
    BmpRunLength = 1,
    Tiff = 2,
    TiffUncompressed = 3,
    Jpeg = 4,
    Pcx = 5,
    TargaRunLength = 6,
    Targa = 7,
    Png = 8,
};

// One row of the format table: the extension every file of that code gets
// and how it is written.
struct FileFormat {
    enum class Compression { None, RunLength, Jpeg, Deflate };

    FormatCode code;
    const char* extension; // upper case with the dot: ".BMP"
    const char* name;
    Compression compression;

    // The whole table, ordered by code.
    static std::span<const FileFormat> all();
    // Null for a code outside the table.
    static const FileFormat* find(FormatCode code);
    static const FileFormat* find(int code);
};

// The file name a load or save with this format uses: the path's extension,
// the last "." of its file name at index 3 or later, is replaced by the
// format's extension; a path without one gets it appended. Empty when the
// format code is outside the table.
QString PictureFileName(const QString& path, FormatCode code);

// The load format for a path by its extension: the first four characters of
// the extension, ignoring case, against ".png" ".bmp" ".tif" ".jpg" ".pcx"
// ".tga". Nothing for any other extension (".jpeg" included).
std::optional<FormatCode> LoadFormatForExtension(const QString& path);

} // namespace platform
