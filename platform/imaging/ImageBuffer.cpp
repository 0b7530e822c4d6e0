/*
 * Keeps one picture in one of two pixel formats, Indexed8 or RGB888, together with an inclusive
 * working-area rectangle and a status flag (0 after success, 1 after failure). Loading reads the
 * whole file, checks the header size before decoding, converts the result to a canonical format
 * and copies it into existing storage when size and format match. Saving encodes the working area
 * through Qt, MagickCodec or RunLengthEncoder and writes the file through QSaveFile or
 * WriteNewFile. resizeInto, copyInto and reduceToPalette write into another buffer and set the
 * status of both buffers. Failures return an Error, and only a few paths also show a message
 * through the reporter: Targa loads, JPEG saves and reallocate.
 */
#include "platform/imaging/ImageBuffer.h"

#include "platform/core/FilePaths.h"
#include "platform/core/Reporter.h"
#include "platform/imaging/MagickCodec.h"
#include "platform/imaging/PictureDecoding.h"
#include "platform/imaging/PictureLimits.h"
#include "platform/imaging/RunLengthEncoder.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QImageWriter>
#include <QSaveFile>
#include <QVector>

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// Only these two codes make loadFailed show its message to the operator.
bool IsTarga(FormatCode code)
{
    return code == FormatCode::TargaRunLength || code == FormatCode::Targa;
}

const QVector<QRgb>& GreyRamp()
{
    // The ramp is built once. Entry i is grey level i, so an Indexed8 pixel value equals its grey
    // level.
    static const QVector<QRgb> ramp = [] {
        QVector<QRgb> r;
        r.reserve(256);
        for (int i = 0; i < 256; ++i)
            r.append(qRgb(i, i, i));
        return r;
    }();
    return ramp;
}

bool IsGreyPalette(const QVector<QRgb>& table)
{
    // An empty table passes, so a picture without colours counts as grey.
    return std::all_of(table.begin(), table.end(),
                       [](QRgb c) { return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c); });
}

// Grey levels as an 8-bit picture with the grey ramp palette.
QImage GreyToIndexed(const QImage& grey8)
{
    // A null result means the allocation failed; every caller tests isNull.
    QImage out(grey8.size(), QImage::Format_Indexed8);
    if (out.isNull())
        return out;
    out.setColorTable(GreyRamp());
    // Rows are copied one at a time, width bytes each, because both formats use one byte per pixel
    // and each row may carry padding.
    for (int y = 0; y < grey8.height(); ++y)
        std::memcpy(out.scanLine(y), grey8.constScanLine(y), static_cast<std::size_t>(grey8.width()));
    return out;
}

// The buffer's own two formats: Indexed8 for 1 to 8-bit and grey pictures,
// RGB888 for the rest (an alpha channel is dropped). Null when memory runs
// out.
QImage Canonical(const QImage& in)
{
    switch (in.format()) {
    case QImage::Format_Invalid:
        return QImage();
    case QImage::Format_Indexed8:
        // An Indexed8 picture with no colour table gets the grey ramp, so its indexes read as grey
        // levels.
        if (in.colorCount() == 0) {
            QImage out = in;
            out.setColorTable(GreyRamp());
            return out;
        }
        return in;
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return in.convertToFormat(QImage::Format_Indexed8);
    case QImage::Format_Grayscale8:
        return GreyToIndexed(in);
    case QImage::Format_Grayscale16:
        // 16-bit grey is first narrowed to 8 bits, then treated like Grayscale8.
        return GreyToIndexed(in.convertToFormat(QImage::Format_Grayscale8));
    case QImage::Format_RGB888:
        return in;
    default:
        // Every other format, including ones with alpha, becomes RGB888. The result is null if the
        // conversion cannot allocate.
        return in.convertToFormat(QImage::Format_RGB888);
    }
}

// The picture is encoded into an in-memory QBuffer. A quality of -1 leaves the writer's default,
// and a failure returns the writer's own error text.
Result<QByteArray> QtEncode(const QImage& picture, const char* format, int quality)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0)
        writer.setQuality(quality);
    if (!writer.write(picture))
        return Fail(writer.errorString());
    return buffer.data();
}

Result<QByteArray> Encoded(const QImage& picture, FormatCode code, const SaveOptions& options)
{
    // Indexed8 is the only 8-bit canonical format, so this test picks the run-length path for
    // BmpRunLength.
    const bool indexed = picture.format() == QImage::Format_Indexed8;
    switch (code) {
    case FormatCode::Bmp:
        return QtEncode(picture, "bmp", -1);
    case FormatCode::BmpRunLength:
        // Run-length BMP exists for 8-bit pictures only; a 24-bit one is
        // written uncompressed.
        if (!indexed)
            return QtEncode(picture, "bmp", -1);
        // The encoders signal failure with an empty array, which becomes a failure here.
        if (QByteArray bytes = RunLengthEncoder::bmpRle8(picture); !bytes.isEmpty())
            return bytes;
        return Fail(QStringLiteral("picture cannot be encoded"));
    case FormatCode::Tiff:
    case FormatCode::TiffUncompressed:
        // Both TIFF codes produce identical output through the same MagickCodec call.
        return MagickCodec::encode(picture, {"TIFF", false});
    case FormatCode::Jpeg:
        // Quality is clamped: a stored 150 writes at 100, and -5 writes at 0.
        return QtEncode(picture, "jpeg", std::clamp(options.jpegQuality, 0, 100));
    case FormatCode::Pcx:
        return MagickCodec::encode(picture, {"PCX", true});
    case FormatCode::TargaRunLength:
        if (QByteArray bytes = RunLengthEncoder::targa(picture); !bytes.isEmpty())
            return bytes;
        return Fail(QStringLiteral("picture cannot be encoded"));
    case FormatCode::Targa:
        return MagickCodec::encode(picture, {"TGA", false});
    case FormatCode::Png:
        return QtEncode(picture, "png", -1);
    }
    // Reached only for a code value outside the enumerators.
    return Fail(QStringLiteral("picture cannot be encoded"));
}

// An 8-bit picture of an RGB888 one: the exact colours when there are at most
// 256 of them, else an optimal palette.
Result<QImage> Reduce(const QImage& rgb)
{
    // colours maps each packed colour to its palette index; table holds the colours in order of
    // first appearance.
    QHash<quint32, int> colours;
    QVector<QRgb> table;
    bool few = true;
    // The outer loop also stops as soon as a 257th colour is seen.
    for (int y = 0; y < rgb.height() && few; ++y) {
        const uchar* row = rgb.constScanLine(y);
        for (int x = 0; x < rgb.width(); ++x) {
            // The R, G and B bytes are packed into one key: (0x12, 0x34, 0x56) gives 0x123456.
            const quint32 key = (quint32(row[3 * x]) << 16) | (quint32(row[3 * x + 1]) << 8) | row[3 * x + 2];
            if (colours.contains(key))
                continue;
            // Exactly 256 distinct colours still get an exact palette; only the 257th falls back
            // to MagickCodec::quantize.
            if (table.size() == 256) {
                few = false;
                break;
            }
            colours.insert(key, static_cast<int>(table.size()));
            table.append(qRgb(row[3 * x], row[3 * x + 1], row[3 * x + 2]));
        }
    }
    if (!few)
        return MagickCodec::quantize(rgb, 256);

    QImage out(rgb.size(), QImage::Format_Indexed8);
    if (out.isNull())
        return Fail(QStringLiteral("Out of memory"));
    out.setColorTable(table);
    for (int y = 0; y < rgb.height(); ++y) {
        const uchar* row = rgb.constScanLine(y);
        uchar* to = out.scanLine(y);
        for (int x = 0; x < rgb.width(); ++x) {
            const quint32 key = (quint32(row[3 * x]) << 16) | (quint32(row[3 * x + 1]) << 8) | row[3 * x + 2];
            // Every key is present, since the first pass saw every pixel whenever few is still
            // true.
            to[x] = static_cast<uchar>(colours.value(key));
        }
    }
    return out;
}

// Nearest-pixel scaling of an 8-bit picture; indexes are picked, never mixed.
QImage ScaleIndexed(const QImage& source, QSize size)
{
    // A null result means the allocation failed; resizeInto tests this.
    QImage out(size, QImage::Format_Indexed8);
    if (out.isNull())
        return out;
    out.setColorTable(source.colorTable());
    const qint64 sw = source.width();
    const qint64 sh = source.height();
    for (int y = 0; y < size.height(); ++y) {
        // Sampling is at pixel centres: row (2y+1)*sh/(2h). Widening to qint64 keeps the products
        // from overflowing int.
        const uchar* from = source.constScanLine(static_cast<int>((2 * y + 1) * sh / (2 * size.height())));
        uchar* to = out.scanLine(y);
        for (int x = 0; x < size.width(); ++x)
            to[x] = from[(2 * x + 1) * sw / (2 * size.width())];
    }
    return out;
}

QRect ToRect(const WorkingArea& area)
{
    // Both WorkingArea and QRect(QPoint, QPoint) use inclusive corners, so the rectangle is right
    // - left + 1 pixels wide.
    return QRect(QPoint(area.left, area.top), QPoint(area.right, area.bottom));
}

} // namespace

ImageBuffer::ImageBuffer(Reporter* reporter) : m_reporter(reporter) {}

int ImageBuffer::bits() const
{
    return BitsOf(m_image.format());
}

// Only the flag and the returned Error are set; nothing is shown.
Status ImageBuffer::fail(const QString& message)
{
    m_status = 1;
    return Fail(message);
}

// Only shows the message, and does nothing without a reporter; the caller returns its own failure.
void ImageBuffer::outOfMemory()
{
    if (!m_reporter)
        return;
    Message message;
    message.caption = InternalCaption();
    message.text = QStringLiteral("Out of memory");
    message.icon = Message::Icon::Stop;
    m_reporter->show(message);
}

void ImageBuffer::setWholeArea()
{
    // Corners are inclusive, so a null image gives right = -1 and bottom = -1.
    m_area = WorkingArea{0, 0, m_image.width() - 1, m_image.height() - 1};
}

void ImageBuffer::takePixels(const QImage& picture)
{
    // When size and format match, the existing storage is kept and overwritten row by row, and an
    // Indexed8 palette is replaced as well. Otherwise the picture is assigned, which Qt shares
    // until either side writes. Either way the working area is reset to the whole picture.
    if (!m_image.isNull() && m_image.size() == picture.size() && m_image.format() == picture.format()) {
        const std::size_t rowBytes =
            static_cast<std::size_t>(std::min(m_image.bytesPerLine(), picture.bytesPerLine()));
        for (int y = 0; y < picture.height(); ++y)
            std::memcpy(m_image.scanLine(y), picture.constScanLine(y), rowBytes);
        if (picture.format() == QImage::Format_Indexed8)
            m_image.setColorTable(picture.colorTable());
    } else {
        m_image = picture;
    }
    setWholeArea();
}

Status ImageBuffer::allocate(int width, int height, int bits)
{
    // The buffer is released first, so any failed call leaves it empty with status 1.
    release();
    if (width <= 0 || height <= 0 || (bits != 8 && bits != 24))
        return fail(QStringLiteral("cannot make a picture of %1 x %2 at %3 bits").arg(width).arg(height).arg(bits));
    QImage picture(width, height, bits == 8 ? QImage::Format_Indexed8 : QImage::Format_RGB888);
    if (picture.isNull())
        return fail(QStringLiteral("Out of memory"));
    // Zero fill gives black in both formats, since palette index 0 of the grey ramp is black.
    picture.fill(0);
    if (bits == 8)
        picture.setColorTable(GreyRamp());
    m_image = std::move(picture);
    setWholeArea();
    m_status = 0;
    return {};
}

Status ImageBuffer::reallocate(int width, int height, int bits)
{
    // Unlike allocate, this shows "Out of memory" for every failure, including an invalid size or
    // bit depth.
    Status allocated = allocate(width, height, bits);
    if (!allocated.ok())
        outOfMemory();
    return allocated;
}

Status ImageBuffer::ensureSize(int width, int height)
{
    // A matching size keeps the pixels. Any other size reallocates at the current depth, or at 8
    // bits when empty, which discards the contents.
    if (!m_image.isNull() && m_image.width() == width && m_image.height() == height) {
        m_status = 0;
        return {};
    }
    return reallocate(width, height, m_image.isNull() ? 8 : bits());
}

void ImageBuffer::release()
{
    m_image = QImage();
    m_area = WorkingArea{};
    m_status = 0;
}

Status ImageBuffer::assign(const QImage& picture)
{
    // A null input empties the buffer before failing.
    if (picture.isNull()) {
        release();
        return fail(QStringLiteral("no picture"));
    }
    // Canonical returns null only when a conversion cannot allocate, which is reported as out of
    // memory.
    const QImage canonical = Canonical(picture);
    if (canonical.isNull()) {
        release();
        return fail(QStringLiteral("Out of memory"));
    }
    takePixels(canonical);
    m_status = 0;
    return {};
}

// Scales this buffer's working area to fill other's working area; other's pixels outside that area
// are left alone.
Status ImageBuffer::resizeInto(ImageBuffer& other)
{
    if (m_image.isNull() || m_area.isEmpty() || other.m_image.isNull() || other.m_area.isEmpty())
        return fail(QStringLiteral("no picture to resize"));
    const QImage source = m_image.copy(ToRect(m_area));
    const QSize size(other.m_area.width(), other.m_area.height());
    const bool sourceIndexed = source.format() == QImage::Format_Indexed8;

    QImage scaled;
    QVector<QRgb> palette;
    // A 24-bit target always gets smooth RGB scaling, whatever the source format.
    if (other.bits() == 24) {
        scaled = source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                     .convertToFormat(QImage::Format_RGB888);
    } else if (sourceIndexed && !IsGreyPalette(source.colorTable())) {
        scaled = ScaleIndexed(source, size);
        palette = source.colorTable();
    } else if (sourceIndexed) {
        const QImage grey = source.convertToFormat(QImage::Format_Grayscale8)
                                .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .convertToFormat(QImage::Format_Grayscale8);
        scaled = GreyToIndexed(grey);
        palette = GreyRamp();
    } else {
        const QImage colour = source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                  .convertToFormat(QImage::Format_RGB888);
        Result<QImage> reduced = Reduce(colour);
        if (!reduced.ok()) {
            other.m_status = 1;
            return fail(reduced.error());
        }
        scaled = reduced.value();
        palette = scaled.colorTable();
    }
    // A mismatched size would make the row copy below read past the scaled picture.
    if (scaled.isNull() || scaled.size() != size) {
        other.m_status = 1;
        return fail(QStringLiteral("Out of memory"));
    }

    const std::size_t bytesPerPixel = other.bits() == 24 ? 3 : 1;
    for (int y = 0; y < size.height(); ++y) {
        // The target row is top + y, offset by left pixels of 1 or 3 bytes each.
        uchar* to = other.m_image.scanLine(other.m_area.top + y) + other.m_area.left * bytesPerPixel;
        std::memcpy(to, scaled.constScanLine(y), bytesPerPixel * static_cast<std::size_t>(size.width()));
    }
    // other's whole colour table is replaced, so its pixels outside the working area are read
    // through the new palette too. A 24-bit target gets no palette.
    if (!palette.isEmpty())
        other.m_image.setColorTable(palette);
    other.m_status = 0;
    m_status = 0;
    return {};
}

Status ImageBuffer::copyInto(ImageBuffer& other)
{
    // Only the size is compared; other then takes this picture's format along with its pixels.
    if (m_image.isNull() || other.m_image.size() != m_image.size()) {
        other.m_status = 1;
        return fail(QStringLiteral("pictures differ in size"));
    }
    other.takePixels(m_image);
    other.m_status = 0;
    m_status = 0;
    return {};
}

Status ImageBuffer::reduceToPalette(ImageBuffer& target)
{
    if (m_image.isNull()) {
        target.m_status = 1;
        return fail(QStringLiteral("no picture to reduce"));
    }
    // An Indexed8 picture passes unchanged; only RGB888 is reduced.
    Result<QImage> reduced = m_image.format() == QImage::Format_Indexed8 ? Result<QImage>(m_image) : Reduce(m_image);
    if (!reduced.ok()) {
        target.m_status = 1;
        return fail(reduced.error());
    }
    target.takePixels(reduced.value());
    target.m_status = 0;
    m_status = 0;
    return {};
}

void ImageBuffer::setWorkingArea(const WorkingArea& area)
{
    // Each edge is clamped to the picture separately; the corners are not reordered.
    m_area.left = std::max(area.left, 0);
    m_area.top = std::max(area.top, 0);
    m_area.right = std::min(area.right, m_image.width() - 1);
    m_area.bottom = std::min(area.bottom, m_image.height() - 1);
}

bool IsBlackPicture(const QImage& picture)
{
    // A missing picture, or one with no rows, counts as black.
    if (picture.isNull() || picture.height() == 0)
        return true;
    const int width = picture.width();
    if (picture.format() == QImage::Format_Indexed8) {
        bool black[256];
        const QVector<QRgb> table = picture.colorTable();
        for (int i = 0; i < 256; ++i)
            black[i] = i >= table.size() || (table[i] & 0xffffff) == 0;
        for (int y = 0; y < picture.height(); ++y) {
            const uchar* row = picture.constScanLine(y);
            for (int x = 0; x < width; ++x) {
                if (!black[row[x]])
                    return false;
            }
        }
        return true;
    }
    if (picture.format() == QImage::Format_RGB888) {
        for (int y = 0; y < picture.height(); ++y) {
            const uchar* row = picture.constScanLine(y);
            // Only 3 * width bytes per row are checked, so row padding is ignored.
            for (int x = 0; x < 3 * width; ++x) {
                if (row[x] != 0)
                    return false;
            }
        }
        return true;
    }
    // Any other format is converted to RGB32, and only its colour bits are tested.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        if (std::any_of(row, row + width, [](QRgb c) { return (c & 0xffffff) != 0; }))
            return false;
    }
    return true;
}

bool ImageBuffer::isBlack() const { return IsBlackPicture(m_image); }

// The buffer is emptied first. The shown text omits the detail, while the returned error appends
// it after ": ".
Status ImageBuffer::loadFailed(const FileFormat& format, const QString& message)
{
    release();
    m_status = 1;
    const QString text = QStringLiteral("cannot load graphic %1").arg(m_fileName);
    if (IsTarga(format.code) && m_reporter) {
        Message shown;
        shown.caption = InternalCaption();
        shown.text = text;
        m_reporter->show(shown);
    }
    return Fail(message.isEmpty() ? text : text + QStringLiteral(": ") + message);
}

Status ImageBuffer::load(const QString& path, FormatCode code)
{
    const FileFormat* format = FileFormat::find(code);
    if (!format)
        return fail(QStringLiteral("unknown picture format %1").arg(static_cast<int>(code)));
    // The name is set before opening, so every failure message names the file with its adjusted
    // extension.
    m_fileName = PictureFileName(path, code);

    QFile file(FindPathIgnoringCase(m_fileName));
    if (!file.open(QIODevice::ReadOnly))
        return loadFailed(*format, file.errorString());
    const QByteArray bytes = file.readAll();
    file.close();

    const PictureDecoders decoders = DecodersFor(code);
    // Only the header is read at first, so an oversized picture is rejected before any pixel
    // memory is spent.
    const Result<PictureInfo> info = ReadPictureInfo(bytes, decoders);
    if (!info.ok())
        return loadFailed(*format, info.error());
    if (const Status size = CheckPictureSize(info->width, info->height); !size)
        return loadFailed(*format, size.error());
    // A shape that differs from the current one drops the old storage. A matching shape keeps it,
    // so takePixels can copy into it.
    if (info->width != width() || info->height != height() || info->bits != bits())
        release();

    const Result<QImage> decoded = DecodePicture(bytes, decoders);
    if (!decoded.ok())
        return loadFailed(*format, decoded.error());
    const QImage picture = Canonical(decoded.value());
    if (picture.isNull())
        return loadFailed(*format, QStringLiteral("Out of memory"));
    takePixels(picture);
    m_status = 0;
    return {};
}

Status ImageBuffer::loadByExtension(const QString& path)
{
    // An unknown extension fails without showing anything.
    const std::optional<FormatCode> code = LoadFormatForExtension(path);
    if (!code)
        return fail(QStringLiteral("%1 is not a picture file").arg(path));
    return load(path, *code);
}

Status ImageBuffer::saveFailed(const FileFormat& format, const SaveOptions& options, SaveError error, const QString& message)
{
    m_status = 1;
    // JPEG failures carry the numeric SaveError in a fixed text and are shown unless the caller
    // reports them itself; failures of other formats are never shown.
    if (format.code == FormatCode::Jpeg) {
        const QString text = QStringLiteral("Cannot save photo image\n\nreason %1").arg(static_cast<int>(error));
        if (m_reporter && !options.callerReports) {
            Message shown;
            shown.caption = InternalCaption();
            shown.text = text;
            shown.icon = Message::Icon::Stop;
            m_reporter->show(shown);
        }
        return Fail(text);
    }
    return Fail(QStringLiteral("cannot save picture %1: %2").arg(m_fileName, message));
}

Status ImageBuffer::save(const QString& path, FormatCode code, const SaveOptions& options)
{
    const FileFormat* format = FileFormat::find(code);
    if (!format)
        return fail(QStringLiteral("unknown picture format %1").arg(static_cast<int>(code)));
    m_fileName = PictureFileName(path, code);

    if (m_image.isNull() || m_area.isEmpty())
        return saveFailed(*format, options, SaveError::NoPicture, QStringLiteral("no picture"));
    // Saving the whole picture encodes m_image directly, without copying it.
    const bool whole = m_area == WorkingArea{0, 0, m_image.width() - 1, m_image.height() - 1};
    const QImage picture = whole ? m_image : m_image.copy(ToRect(m_area));
    if (picture.isNull())
        return saveFailed(*format, options, SaveError::CannotEncode, QStringLiteral("Out of memory"));

    const Result<QByteArray> bytes = Encoded(picture, code, options);
    if (!bytes.ok())
        return saveFailed(*format, options, SaveError::CannotEncode, bytes.error());

    // With newFileOnly the bytes go through WriteNewFile instead of QSaveFile.
    if (options.newFileOnly) {
        if (auto written = WriteNewFile(m_fileName, bytes.value()); !written)
            return saveFailed(*format, options, SaveError::CannotCreateFile, written.error());
        m_status = 0;
        return {};
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so any failure
    // below leaves the old file as it was.
    QSaveFile file(FindPathIgnoringCase(m_fileName));
    if (!file.open(QIODevice::WriteOnly))
        return saveFailed(*format, options, SaveError::CannotCreateFile, file.errorString());
    // A short write is abandoned with cancelWriting, so nothing is committed.
    if (file.write(bytes.value()) != bytes->size()) {
        file.cancelWriting();
        return saveFailed(*format, options, SaveError::CannotWriteFile, file.errorString());
    }
    if (!file.commit())
        return saveFailed(*format, options, SaveError::CannotCommitFile, file.errorString());
    m_status = 0;
    return {};
}

} // namespace platform
