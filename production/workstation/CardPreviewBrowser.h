#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include <vector>

namespace workstation {

class WorkstationSession;

// One field of the record shown.
struct PreviewField {
    QString caption;
    QString value;       // the card date in its display form
    bool multiLine = false;
};

// The card preview: steps through the records of the session's card preview
// list, reading each record's values and photo files (read-only).
class CardPreviewBrowser {
public:
    explicit CardPreviewBrowser(WorkstationSession& session);

    // Shows the first record of the list. false: the list is empty or its
    // first record is gone (nothing shown).
    bool open();
    // false at either end of the list (nothing changes).
    bool next();
    bool previous();

    bool found() const { return m_found; }
    int index() const { return m_index; }
    int count() const { return static_cast<int>(m_list.size()); }
    QString serialText() const;   // "%08lu", empty when nothing is shown
    const std::vector<PreviewField>& fields() const { return m_fields; }

    // Photo objects of the card (0, 1 or 2) and their pictures; a missing
    // file leaves a null image.
    int photoObjects() const;
    QString photoCaption(int slot) const;
    const QImage& photo(int slot) const { return m_photos[slot == 2 ? 1 : 0]; }
    int shownPhoto() const { return m_shownPhoto; }
    void showPhoto(int slot) { m_shownPhoto = slot == 2 && photoObjects() == 2 ? 2 : 1; }

private:
    bool show(int index);

    WorkstationSession& m_session;
    std::vector<long long> m_list;
    int m_index = -1;
    long long m_serial = 0;
    bool m_found = false;
    std::vector<PreviewField> m_fields;
    QImage m_photos[2];
    int m_shownPhoto = 1;
};

// Where a picture of imageSize goes in a frame of frameSize: the full height
// and centred across when it stands, else the full width and centred down;
// a null image is placed as 768 × 512.
QRect PhotoPlacement(QSize frameSize, QSize imageSize);

} // namespace workstation
