#pragma once

#include "cardstore/CardState.h"
#include "cardstore/RecordFiles.h"
#include "platform/imaging/PictureDecoding.h"

#include <QSize>

#include <array>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// Reading the photos of a print run's next records on a second thread while
// the drawing thread draws the record in hand.
namespace cardstore {

// A record's photo read ahead for one photo slot.
struct ReadAheadPhoto {
    bool read = false;   // false: missing or damaged, as a failed ReadPhotoFile
    platform::DrawnPicture picture;
};

struct RecordPhotos {
    long long serial = 0;
    std::array<ReadAheadPhoto, 2> bySlot;   // photo slots 1 and 2
};

// Per photo slot, the least picture size that keeps dpi pixels per inch on
// the card: the largest photo object of the slot at dpi. Empty: the slot has
// no photo object.
std::array<QSize, 2> PhotoPrintSizes(const CardState& state, int dpi);

struct ReadAheadOptions {
    int photoDpi = 300;   // the photos are decoded no larger than this needs; 0: whole
    std::size_t depth = 4;   // records read ahead of the one taken, at most
};

// Reads the photos of serials, in that order, at most depth records ahead
// of the last one taken, decoded for drawing (see ReadPictureForDrawing).
// The files are found as the record store finds them, through listings of
// the reading thread's own. The thread stops and is joined when the object
// goes: a run may end at any record.
class PhotoReadAhead {
public:
    PhotoReadAhead(const CardState& state, const CardRegistry& registry, std::vector<long long> serials,
                   const ReadAheadOptions& options = {});
    ~PhotoReadAhead();
    PhotoReadAhead(const PhotoReadAhead&) = delete;
    PhotoReadAhead& operator=(const PhotoReadAhead&) = delete;

    // The photos of serial, the next of the run's serials that is serial
    // (those passed over are dropped), waiting for them to be read. nullopt
    // when no serial ahead is serial or the card has no photo objects: the
    // caller reads them itself.
    std::optional<RecordPhotos> take(long long serial);

private:
    struct Entry {
        std::size_t index = 0;   // in m_serials
        RecordPhotos photos;
    };

    void run();
    RecordPhotos read(long long serial, platform::DirectoryListings& listings) const;

    const RecordFileNaming m_naming;
    const std::vector<long long> m_serials;
    const std::array<QSize, 2> m_least;
    const int m_slots;
    const std::size_t m_depth;
    std::size_t m_next = 0;   // the index take looks from; drawing thread only

    std::mutex m_mutex;
    std::condition_variable m_ready;   // an entry was added, or the reading ended
    std::condition_variable m_room;    // an entry was taken, or the reading is to stop
    std::deque<Entry> m_queue;
    bool m_stop = false;
    bool m_done = false;
    std::thread m_thread;   // last: started once the members above are set
};

// Puts the whole picture from its file into each photo slot that holds a
// read-ahead picture only, so that the card in hand is as a record load
// leaves it once a run is over. A file that cannot be read leaves the slot
// without a picture and its error flag set.
void ReadPhotosInFull(CardState& state, const CardRegistry& registry);

// True without a picture, or when every pixel of the slot's picture is black.
bool IsBlackPhoto(const PhotoSlot& slot);

} // namespace cardstore
