#pragma once

#include "render/input/RenderInput.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QString>

namespace render {

// The graphic objects' pictures, decoded once and kept by path and
// modification time. prepare() does the file work (finding, checking and
// decoding); find() only looks up what prepare() left, so a repaint reads
// no file.
class GraphicCache {
public:
    struct Graphic {
        QImage image;         // a raster picture, premultiplied for drawing
        QByteArray metafile;  // a Windows metafile's bytes
    };

    // The picture a graphic object of input names (after multi-link
    // choice); empty for none.
    static QString GraphicName(const RenderInput& input, const carddb::CardObject& object);

    // Makes every graphic of input ready: a file not seen before, or changed
    // since (modification time or size), is read and decoded anew.
    void prepare(const RenderInput& input);

    // The graphic of photoDirectory + name as prepare() left it; nullptr when
    // it was missing or unreadable, or not prepared.
    const Graphic* find(const QString& photoDirectory, const QString& name) const;

    void clear() { m_entries.clear(); }

private:
    struct Entry {
        QString path;
        QDateTime modified;
        qint64 size = -1;
        bool usable = false;
        Graphic graphic;
    };
    QHash<QString, Entry> m_entries;   // by photoDirectory + name
};

} // namespace render
