#pragma once

#include "platform/metafile/WmfRecord.h"

#include <QByteArray>

namespace platform {

// Walks the records of a metafile body. Every record must lie wholly inside
// the body, be at least the 6-byte record header long and hold the fixed
// parameters of its function; the walk stops at the end-of-file record, at
// the end of the body, or at the first record that breaks these rules.
class WmfRecordReader {
public:
    enum class Step { Record, End, Bad };

    // file must outlive the reader; 0 <= begin <= end <= file.size().
    WmfRecordReader(const QByteArray& file, qsizetype begin, qsizetype end);

    Step next(WmfRecord& record);

    // Byte offset of the record next() looked at last.
    qsizetype position() const { return m_position; }

private:
    const uchar* m_data;
    qsizetype m_next;
    qsizetype m_end;
    qsizetype m_position;
    bool m_done = false;
};

} // namespace platform
