#pragma once

#include "platform/metafile/WmfRecord.h"

#include <QByteArray>
#include <QFont>
#include <QString>

namespace platform {

// A logical font as a metafile creates it. Sizes are in logical units:
// height < 0 is the character (em) height, height > 0 the cell height
// (em plus internal leading), 0 a default size. Angles in tenths of a degree,
// counterclockwise.
struct WmfFont {
    int height = 0;
    int width = 0; // average character width; 0 = natural
    int escapement = 0;
    int weight = 0; // 0 = normal, else 1..1000
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int charset = 0;
    int pitchAndFamily = 0;
    QString face;

    // The font's family, weight and style; the size is set by the caller.
    QFont toQFont() const;
};

// Reads the parameters of a font creation record (a 16-bit LOGFONT whose
// face name may be cut short by the record's end).
WmfFont ReadWmfFont(const WmfRecord& record);

// Decodes text bytes of a metafile in the font's character set: Windows-1252
// for the Western sets, Latin-1 for the others.
QString DecodeWmfText(QByteArrayView bytes, int charset);

} // namespace platform
