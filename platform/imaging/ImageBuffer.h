#pragma once

#include "platform/core/Result.h"
#include "platform/imaging/FileFormat.h"

#include <QImage>
#include <QString>

namespace platform {

class Reporter;

// A rectangle of picture pixels, edges inclusive. Empty when right < left or
// bottom < top.
struct WorkingArea {
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;

    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
    bool isEmpty() const { return right < left || bottom < top; }
    friend bool operator==(const WorkingArea&, const WorkingArea&) = default;
};

// True without a picture, or when every pixel is black (0, 0, 0).
bool IsBlackPicture(const QImage& picture);

struct SaveOptions {
    int jpegQuality = 90; // 0..100
    // The caller shows its own message for a failed save: the JPEG failure
    // message is not shown (the result still carries it).
    bool callerReports = false;
    // Write only a file that does not exist yet (see WriteNewFile), instead of
    // replacing the file at that name.
    bool newFileOnly = false;
};

// Error numbers of a failed save; a failed JPEG save shows the number as its
// "reason".
enum class SaveError : int {
    NoPicture = 1,        // nothing to write: no picture or an empty working area
    CannotCreateFile = 2, // the file (or its temporary) cannot be opened
    CannotEncode = 3,     // the encoder refused the picture
    CannotWriteFile = 4,  // writing the encoded bytes failed
    CannotCommitFile = 5, // the finished file cannot replace the old one
};

// One picture in memory: 8 bits per pixel with a palette of up to 256
// colours (QImage::Format_Indexed8) or 24 bits per pixel
// (QImage::Format_RGB888), a working area, the file name of the last load or
// save and the status of the last operation (0 success, 1 failure).
class ImageBuffer {
public:
    // reporter receives the operator messages ("Out of memory", failed
    // Targa loads and JPEG saves); may be null.
    explicit ImageBuffer(Reporter* reporter = nullptr);

    const QImage& image() const { return m_image; }
    bool isNull() const { return m_image.isNull(); }
    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }
    // 8 or 24; 0 without a picture.
    int bits() const;
    const WorkingArea& workingArea() const { return m_area; }
    // The path of the last load or save with the format's extension.
    const QString& fileName() const { return m_fileName; }
    int status() const { return m_status; }

    // A new picture of zero pixels (black; an 8-bit one gets a grey ramp
    // palette), working area the whole picture. bits: 8 or 24.
    Status allocate(int width, int height, int bits);
    // release, then allocate; a failure is reported as "Out of memory".
    Status reallocate(int width, int height, int bits);
    // reallocate only when the width or height differ, keeping the bits per
    // pixel (8 when there is no picture).
    Status ensureSize(int width, int height);
    void release();
    // Takes a picture from elsewhere (clipboard, scanner, effects): 1, 4 and
    // 8-bit pictures and grey ones become 8-bit, others 24-bit.
    Status assign(const QImage& picture);

    // Scales this working area into other's working area. A 24-bit target
    // gets smoothly scaled colours; an 8-bit target takes a palette: a
    // colour-mapped source's own (pixels picked, not blended), grey levels
    // for a grey source, an optimal one for a 24-bit source.
    Status resizeInto(ImageBuffer& other);
    // Copies the whole picture into other, which must have the same size;
    // other takes this picture's depth and palette.
    Status copyInto(ImageBuffer& other);
    // Makes target an 8-bit copy of this picture with an optimal palette of
    // at most 256 colours (exact when the picture has no more colours).
    Status reduceToPalette(ImageBuffer& target);
    // Clamped: a negative left or top becomes 0, right and bottom at most
    // width - 1 and height - 1.
    void setWorkingArea(const WorkingArea& area);
    // True without a picture, or when every pixel is black (see IsBlackPicture).
    bool isBlack() const;

    // Loads the file the format's name gives (see PictureFileName), found
    // without regard to case. A same-size, same-depth picture keeps its
    // pixel buffer. Failure releases the picture; a Targa failure also
    // shows "cannot load graphic %s".
    Status load(const QString& path, FormatCode code);
    // Loads by the path's extension (see LoadFormatForExtension); any other
    // extension loads nothing and fails.
    Status loadByExtension(const QString& path);
    // Writes the working area to the file the format's name gives, replacing
    // it atomically. A failed JPEG save shows "Cannot save photo image" with
    // the SaveError number.
    Status save(const QString& path, FormatCode code, const SaveOptions& options = {});

private:
    Status fail(const QString& message);
    Status loadFailed(const FileFormat& format, const QString& message);
    Status saveFailed(const FileFormat& format, const SaveOptions& options, SaveError error, const QString& message);
    void outOfMemory();
    void setWholeArea();
    // Copies pixels and palette into the present buffer when size and format
    // match, else takes the picture's buffer.
    void takePixels(const QImage& picture);

    Reporter* m_reporter = nullptr;
    QImage m_image;
    WorkingArea m_area;
    QString m_fileName;
    int m_status = 0;
};

} // namespace platform
