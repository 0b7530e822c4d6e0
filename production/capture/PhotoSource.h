#pragma once

#include "settings/ProgramSettings.h"
#include "platform/core/Result.h"

#include <QString>

#include <memory>
#include <optional>

namespace capture {

// Photo source kinds as stored in CameraA and CameraB of section CameraInfo.
namespace SourceKind {
constexpr int NoCamera = -1;
constexpr int Twain = 22;   // a scanner or camera through the scanner connection
constexpr int File = 24;    // a picture file chosen by the operator
} // namespace SourceKind

// −1, 22 or 24; any other stored number is −1.
int KnownKind(int stored);

// The text of a kind in the camera lists: "No Camera", "TWAIN capture",
// "Load Images From File".
QString CameraListText(int kind);
// The "Current settings" label of a stored number, with its leading blank
// (" camera detected - TWAIN capture"); " camera has not been selected" for
// numbers without one.
QString CameraSettingsText(int stored);

struct PictureSize {
    int width = 0;
    int height = 0;
    int bits = 24;
    friend bool operator==(const PictureSize&, const PictureSize&) = default;
};

// The sizes a source of the kind starts with: its pictures and the
// thumbnails of the display.
PictureSize InitialPictureSize(int kind);
PictureSize InitialThumbnailSize(int kind);

// Where the pictures of one photo slot come from.
struct PhotoSource {
    bool error = false;   // the source cannot be set up
    int kind = SourceKind::NoCamera;
    // The pictures it delivers; width and height follow each new picture
    // taken from it.
    PictureSize picture;
    PictureSize thumbnail;
    // Kind 22: the device the scanner connection opens for it (at most 255
    // characters); empty until the first selection.
    QString scannerName;
    // Kind 24: the file chosen last, its load format code and file type
    // index (FileImportType of section General).
    QString fileName;
    int loadFormat = 0;
    int fileTypeIndex = 0;
};

// A new source: kind 22 a scanner source without a device name, 24 a file
// source reading FileImportType, anything else kind −1.
std::shared_ptr<PhotoSource> MakePhotoSource(int kind, const settings::ProgramSettings& programSettings);
// What a source leaves behind when it goes: a file source writes its file
// type index to FileImportType.
platform::Status ReleasePhotoSource(const PhotoSource& source, settings::ProgramSettings& programSettings);

// The file dialog's filter: "Common Files (*.bmp;…)|…|TIFF files (*.TIF)|*.tif|".
QString PictureFileFilter();

// What the last three characters of a chosen file's name, in lower case,
// make of it.
struct FileEnding {
    int loadFormat;   // format code
    int fileType;     // FileImportType
};
// "jpg" 4/0, "bmp" 0/1, "pcx" 5/2, "tga" 7/3, "tif" 3/4, "png" 8/5; nothing
// for any other ending ("jpeg" included).
std::optional<FileEnding> FileEndingOf(const QString& path);

} // namespace capture
