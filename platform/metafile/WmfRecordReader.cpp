/*
 * Cuts a metafile body into records. Each next() reads a 32-bit little-endian size in words and a
 * function word. It checks that size against the bytes left and against the function's fixed
 * parameters, then advances by the size. After End it keeps returning End; after Bad m_next is
 * unchanged, so a repeated call returns Bad again.
 */
#include "platform/metafile/WmfRecordReader.h"

namespace platform {

WmfRecordReader::WmfRecordReader(const QByteArray& file, qsizetype begin, qsizetype end)
    : m_data(reinterpret_cast<const uchar*>(file.constData())), m_next(begin), m_end(end),
      m_position(begin)
{
}

WmfRecordReader::Step WmfRecordReader::next(WmfRecord& record)
{
    m_position = m_next;
    if (m_done || m_next >= m_end) {
        m_done = true;
        return Step::End;
    }
    const qsizetype left = m_end - m_next;
    if (left < 6)
        return Step::Bad;
    const uchar* p = m_data + m_next;
    // Read as 64-bit so a huge size field cannot overflow the comparison. With 10 bytes left at
    // most 5 words are allowed.
    const quint64 words = quint64(p[0]) | (quint64(p[1]) << 8) | (quint64(p[2]) << 16)
        | (quint64(p[3]) << 24);
    if (words < 3 || words > quint64(left) / 2)
        return Step::Bad;

    record.function = quint16(p[4] | (p[5] << 8));
    record.offset = m_next;
    record.params = p + 6;
    // A size of 7 words gives 8 parameter bytes, that is 4 words.
    record.paramBytes = qsizetype(words) * 2 - 6;
    if (!record.has(wmf::MinimumParameterWords(record.function)))
        return Step::Bad;

    m_next += qsizetype(words) * 2;
    // The end-of-file record passes the same checks and advances m_next before the walk ends.
    if (record.function == wmf::Eof) {
        m_done = true;
        return Step::End;
    }
    return Step::Record;
}

} // namespace platform
