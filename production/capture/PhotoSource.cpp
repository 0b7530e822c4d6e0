/*
 * Turns stored source kind codes into the texts, picture and thumbnail sizes and settings that
 * photo sources start with, and maps picture file names to load format codes and file type
 * indexes. KnownKind reduces every stored code to the three kinds the program handles;
 * MakePhotoSource and the size and list-text functions rely on it, while CameraSettingsText reads
 * the stored code directly. A file source reads the file import type when made and writes it back
 * when released.
 */
#include "capture/PhotoSource.h"

namespace capture {

int KnownKind(int stored)
{
    // Only the TWAIN and file kinds survive; every other stored code, including older camera
    // codes, becomes no camera.
    return stored == SourceKind::Twain || stored == SourceKind::File ? stored : SourceKind::NoCamera;
}

QString CameraListText(int kind)
{
    // Unknown kinds go through KnownKind, so they read as no camera in the list.
    switch (KnownKind(kind)) {
    case SourceKind::Twain:
        return QStringLiteral("TWAIN capture");
    case SourceKind::File:
        return QStringLiteral("Load Images From File");
    default:
        return QStringLiteral("No Camera");
    }
}

QString CameraSettingsText(int stored)
{
    // Unlike CameraListText this switch uses the stored code as it is, so each listed code gets
    // its own text and any other gets the not-selected text; every text begins with a space.
    switch (stored) {
    case 1: return QStringLiteral(" camera - Connectix QuickCam");
    case 2: return QStringLiteral(" camera - FlashPoint video card");
    case 3: return QStringLiteral(" camera detected - Kodak DC20 Camera");
    case 4: return QStringLiteral(" camera detected - Kodak DC25 Camera");
    case 5: return QStringLiteral(" camera detected - Kodak DC40 Camera");
    case 6: return QStringLiteral(" camera detected - Kodak DC50 Camera");
    case 7: return QStringLiteral(" camera detected - Kodak DC120 Camera");
    case 8: return QStringLiteral(" camera detected - Kodak DC200/Plus Camera");
    case 9: return QStringLiteral(" camera detected - Kodak DC210 Camera");
    case 10: return QStringLiteral(" camera detected - Kodak DC215 Camera");
    case 11: return QStringLiteral(" camera detected - Olympus Camedia");
    case 12: return QStringLiteral(" camera detected - Kodak DC220 Camera");
    case 13: return QStringLiteral(" camera detected - Kodak DC240 Camera");
    case 14: return QStringLiteral(" camera detected - Kodak DC260 Camera");
    case 15: return QStringLiteral(" camera detected - Kodak DC265 Camera");
    case 16: return QStringLiteral(" camera detected - Kodak DC280 Camera");
    case 17: return QStringLiteral(" camera detected - Kodak DC290 Camera");
    case 18: return QStringLiteral(" camera detected - Kodak DC3400 Camera");
    case 19: return QStringLiteral(" camera detected - Kodak DC4800 Camera");
    case 20: return QStringLiteral(" camera detected - Kodak DC5000 Camera");
    case 21: return QStringLiteral(" camera detected - Sanyo VPC");
    case 22: return QStringLiteral(" camera detected - TWAIN capture");
    case 23: return QStringLiteral(" camera - VideoVue capture card");
    case 24: return QStringLiteral(" camera detected - Load pictures from file");
    case 25: return QStringLiteral(" camera - StingerPro capture card");
    case 26: return QStringLiteral(" camera - Windows Clipboard");
    case 27: return QStringLiteral(" camera - Video for Windows Camera");
    case 99: return QStringLiteral(" camera - Video Blaster SE100");
    default: return QStringLiteral(" camera has not been selected");
    }
}

PictureSize InitialPictureSize(int kind)
{
    // Each size is width, height and bits; TWAIN starts at 356x284, every other kind at 384x256,
    // both 24-bit.
    return KnownKind(kind) == SourceKind::Twain ? PictureSize{356, 284, 24} : PictureSize{384, 256, 24};
}

PictureSize InitialThumbnailSize(int kind)
{
    // The thumbnails are 8-bit: 175x132 for TWAIN, 174x116 otherwise.
    return KnownKind(kind) == SourceKind::Twain ? PictureSize{175, 132, 8} : PictureSize{174, 116, 8};
}

std::shared_ptr<PhotoSource> MakePhotoSource(int kind, const settings::ProgramSettings& programSettings)
{
    auto source = std::make_shared<PhotoSource>();
    // The kind is normalised before the sizes are chosen, so an unknown code gets the no-camera
    // sizes.
    source->kind = KnownKind(kind);
    source->picture = InitialPictureSize(source->kind);
    source->thumbnail = InitialThumbnailSize(source->kind);
    if (source->kind == SourceKind::File)
        source->fileTypeIndex = programSettings.fileImportType();
    return source;
}

platform::Status ReleasePhotoSource(const PhotoSource& source, settings::ProgramSettings& programSettings)
{
    // Sources other than file sources write nothing and succeed.
    if (source.kind != SourceKind::File)
        return {};
    return programSettings.writeFileImportType(source.fileTypeIndex);
}

QString PictureFileFilter()
{
    // Text and pattern pairs separated by '|', with a trailing '|'.
    return QStringLiteral("Common Files (*.bmp;*.jpg;*.pcx;*.png;*.tga;*.tif)|*.bmp;*.jpg;*.pcx;*.png;*.tga;*.tif|"
                          "JPEG Files (*.JPG)|*.jpg|Bitmap files (*.BMP)|*.bmp|PCX files (*.PCX)|*.pcx|"
                          "PNG files (*.PNG)|*.png|Targa files (*.TGA)|*.tga|TIFF files (*.TIF)|*.tif|");
}

std::optional<FileEnding> FileEndingOf(const QString& path)
{
    // Only the last three characters are compared, lower-cased and with no check for a dot:
    // "PHOTO.JPG" gives {4, 0} (load format 4, file type 0), while "a.jpeg" ends in "peg" and
    // gives nullopt.
    const QString ending = path.right(3).toLower();
    if (ending == QLatin1String("jpg"))
        return FileEnding{4, 0};
    if (ending == QLatin1String("bmp"))
        return FileEnding{0, 1};
    if (ending == QLatin1String("pcx"))
        return FileEnding{5, 2};
    if (ending == QLatin1String("tga"))
        return FileEnding{7, 3};
    if (ending == QLatin1String("tif"))
        return FileEnding{3, 4};
    if (ending == QLatin1String("png"))
        return FileEnding{8, 5};
    return std::nullopt;
}

} // namespace capture
