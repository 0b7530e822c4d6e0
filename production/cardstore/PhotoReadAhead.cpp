/*
 * Reads the photos of a print run's serials on a second thread into a queue of at most depth
 * entries, which the drawing thread empties through take. The constructor sizes the decoding per
 * photo slot from the card's photo objects. It starts the thread only when there are photo slots
 * and serials. run adds one entry per serial in order and waits while the queue is full. take
 * drops entries until the one for the wanted serial, and the destructor stops and joins the
 * thread.
 */
#include "cardstore/PhotoReadAhead.h"

#include "carddb/Schema.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace cardstore {

namespace {

// The sign is ignored and the result rounded up: -1001 at 300 dpi gives ceil(300.3) = 301.
int PixelsAt(int thou, int dpi) { return static_cast<int>(std::ceil(std::abs(thou) / 1000.0 * dpi)); }

} // namespace

std::array<QSize, 2> PhotoPrintSizes(const CardState& state, int dpi)
{
    std::array<QSize, 2> sizes{QSize(0, 0), QSize(0, 0)};
    if (dpi <= 0)
        return sizes;
    for (const carddb::CardObject& o : state.objects) {
        if ((o.kind != carddb::FieldType::Photo && o.kind != carddb::FieldType::Thumbprint) || o.fieldNumber < 1
            || o.fieldNumber > 2)
            continue;
        QSize& size = sizes[static_cast<std::size_t>(o.fieldNumber - 1)];
        // Width and height grow separately, so objects of 100×50 and 80×70 in one slot give
        // 100×70.
        size = size.expandedTo(QSize(PixelsAt(o.width, dpi), PixelsAt(o.height, dpi)));
    }
    return sizes;
}

PhotoReadAhead::PhotoReadAhead(const CardState& state, const CardRegistry& registry, std::vector<long long> serials,
                               const ReadAheadOptions& options)
    : m_naming(FileNaming(state, state, registry))
    , m_serials(std::move(serials))
    , m_least(PhotoPrintSizes(state, options.photoDpi))
    , m_slots(state.hasPhoto ? state.photoObjects() : 0)
    , m_depth(std::max<std::size_t>(options.depth, 1))
{
    if (m_slots > 0 && !m_serials.empty())
        m_thread = std::thread([this] { run(); });
    else
        m_done = true;
}

PhotoReadAhead::~PhotoReadAhead()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    // Wakes a reader that is blocked on a full queue so it sees m_stop and leaves its loop before
    // the join.
    m_room.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

std::optional<RecordPhotos> PhotoReadAhead::take(long long serial)
{
    // The search starts after the last serial taken: with serials {5, 7, 9}, take(9) gives index
    // 2, and the entries for 5 and 7 are popped and dropped below.
    const auto ahead = std::find(m_serials.begin() + static_cast<std::ptrdiff_t>(m_next), m_serials.end(), serial);
    if (m_slots == 0 || ahead == m_serials.end())
        return std::nullopt;
    const auto index = static_cast<std::size_t>(ahead - m_serials.begin());
    m_next = index + 1;

    std::unique_lock lock(m_mutex);
    for (;;) {
        m_ready.wait(lock, [this] { return !m_queue.empty() || m_done; });
        // An empty queue once reading has ended (finished, or stopped early) means the serial's
        // entry will not come.
        if (m_queue.empty())
            return std::nullopt;
        Entry entry = std::move(m_queue.front());
        m_queue.pop_front();
        m_room.notify_one();
        if (entry.index == index)
            return std::move(entry.photos);
        if (entry.index > index)
            return std::nullopt;   // not reached: the entries come in order
    }
}

void PhotoReadAhead::run()
{
    platform::DirectoryListings listings;
    for (std::size_t i = 0; i < m_serials.size(); ++i) {
        {
            std::unique_lock lock(m_mutex);
            m_room.wait(lock, [this] { return m_stop || m_queue.size() < m_depth; });
            if (m_stop)
                break;
        }
        // The files are read and decoded outside the lock, so take can pop earlier entries in the
        // meantime.
        Entry entry{i, read(m_serials[i], listings)};
        {
            const std::lock_guard lock(m_mutex);
            m_queue.push_back(std::move(entry));
        }
        m_ready.notify_one();
    }
    {
        // m_done is set whether the loop ran out or stopped, waking every take that waits.
        const std::lock_guard lock(m_mutex);
        m_done = true;
    }
    m_ready.notify_all();
}

RecordPhotos PhotoReadAhead::read(long long serial, platform::DirectoryListings& listings) const
{
    RecordPhotos photos;
    photos.serial = serial;
    for (int slot = 1; slot <= m_slots; ++slot) {
        const RecordPath path = PhotoFilePath(m_naming, &listings, slot, serial);
        // A slot whose file is missing or cannot be decoded keeps read false.
        auto picture = platform::ReadPictureForDrawing(path.path, platform::FormatCode::Jpeg,
                                                       {.least = m_least[static_cast<std::size_t>(slot - 1)]});
        if (picture) {
            ReadAheadPhoto& photo = photos.bySlot[static_cast<std::size_t>(slot - 1)];
            photo.read = true;
            photo.picture = std::move(picture).value();
        }
    }
    return photos;
}

void ReadPhotosInFull(CardState& state, const CardRegistry& registry)
{
    for (int slot = 1; slot <= 2; ++slot) {
        PhotoSlot* photo = state.photo(slot);
        // Only slots that show a picture but hold no full image are read again.
        if (!photo || photo->drawn.isNull() || !photo->image.isNull())
            continue;
        (void)ReadPhotoFile(state, registry, slot, state.loadedRecord);   // a failure is kept in the slot
    }
}

bool IsBlackPhoto(const PhotoSlot& slot) { return platform::IsBlackPicture(slot.picture()); }

} // namespace cardstore
