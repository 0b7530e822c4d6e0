#pragma once

#include "platform/imaging/ImageBuffer.h"

#include <QChar>
#include <QImage>
#include <QRect>
#include <QString>

namespace cardstore {

// The picture of one photo object of the loaded card, as the record files
// read and write it.
struct PhotoSlot {
    QChar sourceLetter;   // 'a', 'b' …; 't' for a thumbprint
    QString caption;      // "Thumbprint" for a thumbprint
    platform::ImageBuffer image;
    bool error = false;   // set by a failed file operation
    // The part of the picture, in picture pixels, that goes onto the card.
    // Null: the whole picture.
    QRect crop;
    // The picture a print run read ahead, in the form it is drawn from and
    // no larger than the print needs (see PhotoReadAhead); it stands in for
    // image while image holds no picture. Reading or clearing the slot's
    // picture drops it.
    QImage drawn;

    // The picture that goes onto the card; null without one.
    const QImage& picture() const { return image.isNull() ? drawn : image.image(); }
    // Leaves the slot without a picture, the read-ahead one included.
    void clearPicture()
    {
        image.release();
        drawn = QImage();
    }
};

// The signature of the record in hand: at most 2000 points of two signed
// 16-bit coordinates, and one signed 16-bit value per point carried from file
// to file.
struct SignatureBuffer {
    static constexpr int MaxPoints = 2000;
    struct Point {
        int16_t x = 0;
        int16_t y = 0;
    };

    int32_t count = 0;
    int16_t minX = 0, minY = 0, maxX = 0, maxY = 0;
    Point points[MaxPoints] = {};
    int16_t values[MaxPoints] = {};
    // 1 when the last file read had the "…v1.20.001 " header; written back
    // with that header.
    int headerFlag = 0;

    void clear() { *this = SignatureBuffer{}; }
};

} // namespace cardstore
