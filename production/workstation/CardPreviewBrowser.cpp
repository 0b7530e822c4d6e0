/*
 * Steps through the session's card preview list one serial at a time, loading each record's field
 * values and photos from the card's record store for display. The constructor copies serials up to
 * the first -1. open, next and previous move only within that list, and each calls show, which
 * clears and refills the fields, photos and found flag. PhotoPlacement separately fits an image
 * into a frame, keeping its aspect ratio.
 */
#include "workstation/CardPreviewBrowser.h"

#include "cardstore/RecordFiles.h"
#include "render/formats/DateText.h"
#include "workstation/WorkstationSession.h"

namespace workstation {

CardPreviewBrowser::CardPreviewBrowser(WorkstationSession& session)
    : m_session(session)
{
    // -1 ends the list; any serials after it are ignored.
    for (const long long serial : session.cardPreviewList()) {
        if (serial == -1)
            break;
        m_list.push_back(serial);
    }
    // Starts on photo 2 only when the card's current photo slot is 2 and it has two photo objects;
    // otherwise on photo 1.
    m_shownPhoto = session.card().currentPhotoSlot == 2 && photoObjects() == 2 ? 2 : 1;
}

// Fails on an empty list. next and previous fail at the ends without changing the index.
bool CardPreviewBrowser::open() { return !m_list.empty() && show(0); }

bool CardPreviewBrowser::next() { return m_index + 1 < count() && show(m_index + 1); }

bool CardPreviewBrowser::previous() { return m_index > 0 && show(m_index - 1); }

int CardPreviewBrowser::photoObjects() const { return m_session.card().photoObjects(); }

QString CardPreviewBrowser::photoCaption(int slot) const
{
    const auto& infos = m_session.card().photoSlots;
    // Slots are 1-based; anything outside 1 to 2 gives an empty caption.
    return slot >= 1 && slot <= 2 ? infos[static_cast<size_t>(slot - 1)].caption : QString();
}

QString CardPreviewBrowser::serialText() const
{
    // Empty when the current serial has no record, otherwise zero-padded to eight digits.
    return m_found ? QString::asprintf("%08lld", m_serial) : QString();
}

bool CardPreviewBrowser::show(int index)
{
    m_index = index;
    m_serial = m_list[static_cast<size_t>(index)];
    m_fields.clear();
    m_photos[0] = QImage();
    m_photos[1] = QImage();
    cardstore::CardState& card = m_session.card();
    // With no record store, or when the lookup fails, the record counts as not found.
    const auto row = card.records ? card.records->FindRecord(m_serial)
                                  : platform::Result<std::optional<cardstore::RecordRow>>(std::nullopt);
    m_found = row && row.value().has_value();
    // A missing record still becomes current and returns true with empty fields and photos, so
    // navigation can continue past it.
    if (!m_found)
        return true;
    const cardstore::RecordRow& record = *row.value();
    for (int slot = 0; slot < card.userFieldCount && slot < cardstore::MaxSlots; ++slot) {
        const auto k = static_cast<size_t>(slot);
        // A short record gets empty values for slots beyond its length.
        QString value = k < record.values.size() ? record.values[k] : QString();
        // Slot 0 holds a stored date, converted for display with the region's country code; blank
        // values stay as they are.
        if (slot == 0 && !value.trimmed().isEmpty())
            value = render::StoredToDisplay(value, m_session.env().regional.countryCode);
        m_fields.push_back({card.fields.captions[k], value, card.fields.multiLine[k] != 0});
    }
    for (int slot = 1; slot <= photoObjects(); ++slot) {
        const cardstore::RecordPath path = cardstore::RecordFilePath(
            card, card, m_session.env().registry, slot, m_serial, QStringLiteral(".jpg"), {.createDirectories = false});
        // Photos are read as JPEG from the record's file path without creating directories; a
        // failed load leaves a null image.
        m_photos[slot - 1].load(path.path, "JPEG");
    }
    return true;
}

QRect PhotoPlacement(QSize frame, QSize image)
{
    // An empty image size falls back to 768×512.
    if (image.isEmpty())
        image = QSize(768, 512);
    const int w = frame.width();
    const int h = frame.height();
    // Example: in a 300×200 frame, a 400×600 portrait gives pw = 200*400/600 = 133 at x =
    // (300-133)/2 = 83. A 768×512 image gives ph = 300*512/768 = 200 at y = 0.
    if (image.width() < image.height()) {
        const int pw = h * image.width() / image.height();
        return QRect((w - pw) / 2, 0, pw, h);
    }
    const int ph = w * image.height() / image.width();
    return QRect(0, (h - ph) / 2, w, ph);
}

} // namespace workstation
