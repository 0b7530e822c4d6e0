/*
 * Finds the files behind graphic objects and keeps them ready for drawing. prepare() works out
 * each visible graphic's name, including multi-link choices, and finds the file under the photo
 * directory ignoring case. It rereads a file only when its path, modification time or size has
 * changed. find() is a pure lookup by the same photoDirectory + name key. Metafiles are kept as
 * raw bytes for playback; other formats are kept as decoded images.
 */
#include "render/drawing/GraphicCache.h"

#include "carddb/Schema.h"
#include "platform/core/FilePaths.h"
#include "platform/imaging/ImageBuffer.h"
#include "platform/imaging/PictureLimits.h"
#include "render/drawing/FlashLinks.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace render {

namespace {

// The entry slot whose caption equals caption, or equals it without its
// last character; -1 when none.
int SlotByCaption(const RenderInput& input, const QString& caption)
{
    if (caption.isEmpty())
        return -1;
    for (size_t slot = 0; slot < input.captions.size(); ++slot) {
        const QString& c = input.captions[slot];
        // The chopped form lets a caption with one extra trailing character, such as "Name:"
        // against a stored "Name", still match.
        if (c == caption || c == caption.chopped(1))
            return static_cast<int>(slot);
    }
    return -1;
}

bool IsMetafile(const QString& path) { return path.right(4).compare(QLatin1String(".wmf"), Qt::CaseInsensitive) == 0; }

// A PNG keeps its alpha channel, so a transparent logo shows the card under
// it; the other formats go through the program's own picture reader.
QImage DecodedGraphic(const QString& path)
{
    // The size is checked from the file header before decoding. A PNG over the limit gives no
    // image at all, while a PNG that fails to decode falls through to the general reader.
    if (path.right(4).compare(QLatin1String(".png"), Qt::CaseInsensitive) == 0) {
        QImageReader reader(path, "png");
        const QSize size = reader.size();
        if (!platform::CheckPictureSize(size.width(), size.height()))
            return {};
        QImage image = reader.read();
        if (!image.isNull())
            return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                 : QImage::Format_RGB32);
    }
    platform::ImageBuffer picture;
    if (!picture.loadByExtension(path) || picture.isNull())
        return {};
    return picture.image().convertToFormat(QImage::Format_RGB32);
}

} // namespace

QString GraphicCache::GraphicName(const RenderInput& input, const carddb::CardObject& o)
{
    // A multi-link graphic chooses its picture by the value of the entry whose caption matches
    // flashField; when no caption matches, the slot passed is -1.
    if (o.content.compare(QLatin1String("multilink"), Qt::CaseInsensitive) == 0)
        return MultiGraphicPicture(o.flashLinks, input.value(SlotByCaption(input, o.flashField)));
    return o.content;
}

void GraphicCache::prepare(const RenderInput& input)
{
    for (const carddb::CardObject& o : input.objects) {
        if (o.kind != carddb::FieldType::Graphic || !o.visible)
            continue;
        const QString name = GraphicName(input, o);
        if (name.isEmpty())
            continue;
        // The key is the plain concatenation, the same string find() builds.
        const QString key = input.photoDirectory + name;
        const QString path = platform::FindPathIgnoringCase(platform::ToNativePath(key));
        const QFileInfo info(path);
        Entry& e = m_entries[key];
        // A missing file resets the entry, so find() then returns nullptr even if an older version
        // was usable.
        if (!info.isFile()) {
            e = Entry{};
            continue;
        }
        // When nothing has changed since the last prepare, the decoded graphic is kept and no file
        // is read.
        if (e.path == path && e.modified == info.lastModified() && e.size == info.size())
            continue;
        e = Entry{path, info.lastModified(), info.size(), false, {}};
        if (IsMetafile(path)) {
            QFile file(path);
            // A metafile that cannot be opened leaves the entry unusable.
            if (file.open(QIODevice::ReadOnly)) {
                e.graphic.metafile = file.readAll();
                e.usable = true;
            }
            continue;
        }
        e.graphic.image = DecodedGraphic(path);
        e.usable = !e.graphic.image.isNull();
    }
}

const GraphicCache::Graphic* GraphicCache::find(const QString& photoDirectory, const QString& name) const
{
    // Entries left by earlier inputs stay until clear(), so a name prepared before is still found.
    const auto it = m_entries.constFind(photoDirectory + name);
    return it != m_entries.constEnd() && it->usable ? &it->graphic : nullptr;
}

} // namespace render
