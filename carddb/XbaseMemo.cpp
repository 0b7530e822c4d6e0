/*
 * Reads and appends memo texts in a file of fixed-size blocks after a 512-byte header, in one of
 * three layouts chosen by MemoStyle. A block number times the block size gives its byte offset.
 * Create writes a fresh header. Open reads the block size and puts the next free block at the
 * file's end. read returns the text that starts at a block. append writes a text at the next free
 * block, updates the header's pointer and returns the block number a table row stores.
 */
#include "carddb/XbaseMemo.h"

#include <QDir>
#include <QtEndian>

namespace carddb {

namespace {

// The header always takes 512 bytes, which is 8 FoxPro blocks or 1 dBASE block.
constexpr quint32 FoxBlockSize = 64;
constexpr quint32 DbaseBlockSize = 512;
constexpr qint64 HeaderSize = 512;

} // namespace

XbaseMemo::XbaseMemo(std::unique_ptr<QFile> file, MemoStyle style, quint32 blockSize, quint32 nextFree)
    : m_file(std::move(file)), m_style(style), m_blockSize(blockSize), m_nextFree(nextFree)
{
}

platform::Error XbaseMemo::damaged(const QString& what) const
{
    // Every damage message names the file with native separators and ends with a full stop after
    // what.
    return platform::Fail(QStringLiteral("The memo file %1 is damaged: %2.")
                              .arg(QDir::toNativeSeparators(m_file->fileName()), what));
}

platform::Result<XbaseMemo> XbaseMemo::Create(const QString& path, MemoStyle style, const QString& tableName)
{
    auto file = std::make_unique<QFile>(path);
    // Truncate empties an existing file, so any memos already in it are lost.
    if (!file->open(QIODevice::ReadWrite | QIODevice::Truncate))
        return platform::Fail(QStringLiteral("Cannot create %1: %2").arg(QDir::toNativeSeparators(path), file->errorString()));
    QByteArray header(HeaderSize, '\0');
    auto* h = reinterpret_cast<uchar*>(header.data());
    quint32 blockSize = DbaseBlockSize;
    quint32 nextFree = 1;
    switch (style) {
    case MemoStyle::DbaseIII:
        // Both dBASE layouts store the next free block little-endian at offset 0. dBASE IV also
        // writes the block size at offset 20, and at offset 8 the table name, upper-cased and cut
        // to 8 Latin-1 bytes.
        qToLittleEndian<quint32>(nextFree, h);
        h[16] = 0x03;
        break;
    case MemoStyle::DbaseIV: {
        qToLittleEndian<quint32>(nextFree, h);
        const QByteArray name = tableName.toUpper().toLatin1().left(8);
        std::copy(name.begin(), name.end(), header.begin() + 8);
        qToLittleEndian<quint16>(quint16(blockSize), h + 20);
        break;
    }
    case MemoStyle::FoxPro:
        blockSize = FoxBlockSize;
        // The first free FoxPro block is 512 / 64 = 8, the first one after the header. It is
        // written big-endian, with the block size at offset 6.
        nextFree = HeaderSize / FoxBlockSize;
        qToBigEndian<quint32>(nextFree, h);
        qToBigEndian<quint16>(quint16(blockSize), h + 6);
        break;
    }
    if (file->write(header) != header.size() || !file->flush())
        return platform::Fail(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), file->errorString()));
    return XbaseMemo(std::move(file), style, blockSize, nextFree);
}

platform::Result<XbaseMemo> XbaseMemo::Open(const QString& path, MemoStyle style)
{
    auto file = std::make_unique<QFile>(path);
    // A file that cannot be opened for writing is opened read-only. read still works, but append's
    // writes then fail.
    if (!file->open(QIODevice::ReadWrite) && !file->open(QIODevice::ReadOnly))
        return platform::Fail(QStringLiteral("Cannot open the memo file %1: %2")
                                  .arg(QDir::toNativeSeparators(path), file->errorString()));
    const QByteArray header = file->read(HeaderSize);
    // 24 bytes cover every header field read below, the last being the dBASE IV block size at
    // offsets 20 and 21.
    if (header.size() < 24)
        return platform::Fail(QStringLiteral("The memo file %1 is damaged: its header is cut short.")
                                  .arg(QDir::toNativeSeparators(path)));
    const auto* h = reinterpret_cast<const uchar*>(header.constData());
    quint32 blockSize = DbaseBlockSize;
    quint32 nextFree = 0;
    switch (style) {
    case MemoStyle::DbaseIII:
        nextFree = qFromLittleEndian<quint32>(h);
        break;
    case MemoStyle::DbaseIV:
        nextFree = qFromLittleEndian<quint32>(h);
        blockSize = qFromLittleEndian<quint16>(h + 20);
        break;
    case MemoStyle::FoxPro:
        nextFree = qFromBigEndian<quint32>(h);
        blockSize = qFromBigEndian<quint16>(h + 6);
        break;
    }
    // A zero block size would divide by zero below, so it falls back to 512.
    if (blockSize == 0)
        blockSize = DbaseBlockSize;
    // A crash between the data and the header leaves the header behind; the
    // file's end is the truth for where new blocks go.
    const qint64 used = (file->size() + blockSize - 1) / blockSize;
    // For a FoxPro file of 1000 bytes, used is (1000 + 63) / 64 = 16 and minimum is 8, so new
    // memos start at block 16. A file no longer than its header gets the minimum. The next free
    // value read from the header is replaced either way.
    const qint64 minimum = (HeaderSize + blockSize - 1) / blockSize;
    nextFree = quint32(std::max(used, minimum));
    return XbaseMemo(std::move(file), style, blockSize, nextFree);
}

platform::Result<QByteArray> XbaseMemo::read(quint32 block)
{
    const qint64 offset = qint64(block) * m_blockSize;
    const qint64 size = m_file->size();
    // Refuses block 0, blocks that overlap the header, and blocks past the end.
    if (block == 0 || offset < HeaderSize || offset >= size)
        return damaged(QStringLiteral("block %1 lies outside the file").arg(block));
    if (!m_file->seek(offset))
        return damaged(m_file->errorString());

    if (m_style == MemoStyle::DbaseIII) {
        // Text up to the end mark, or to the end of the file.
        QByteArray text;
        while (!m_file->atEnd()) {
            // Chunks of 512 bytes are read whatever m_blockSize is, up to the first end mark. A
            // text without an end mark runs to the end of the file.
            const QByteArray chunk = m_file->read(DbaseBlockSize);
            if (chunk.isEmpty())
                break;
            const qsizetype end = chunk.indexOf('\x1a');
            if (end >= 0) {
                text += chunk.left(end);
                return text;
            }
            text += chunk;
        }
        return text;
    }

    const QByteArray head = m_file->read(8);
    if (head.size() < 8)
        return damaged(QStringLiteral("block %1 is cut short").arg(block));
    const auto* h = reinterpret_cast<const uchar*>(head.constData());
    qint64 length = 0;
    if (m_style == MemoStyle::DbaseIV) {
        if (h[0] != 0xFF || h[1] != 0xFF || h[2] != 0x08 || h[3] != 0x00)
            return damaged(QStringLiteral("block %1 does not start a memo").arg(block));
        // The dBASE IV length counts its 8-byte head, hence the subtraction. The FoxPro length
        // counts the text only, and its first four bytes are not checked.
        length = qint64(qFromLittleEndian<quint32>(h + 4)) - 8;
    } else {
        length = qFromBigEndian<quint32>(h + 4);
    }
    // The text must fit between the head and the file's end. At offset 1024 in a 2048-byte file,
    // that is at most 1016 bytes.
    if (length < 0 || length > size - offset - 8)
        return damaged(QStringLiteral("the memo at block %1 runs past the end of the file").arg(block));
    QByteArray text = m_file->read(length);
    if (text.size() != length)
        return damaged(m_file->errorString());
    if (m_style == MemoStyle::DbaseIV) {
        // Some writers end the text with the dBASE III mark as well.
        if (const qsizetype end = text.indexOf('\x1a'); end >= 0)
            text.truncate(end);
    }
    return text;
}

platform::Result<quint32> XbaseMemo::append(const QByteArray& bytes)
{
    QByteArray data;
    switch (m_style) {
    case MemoStyle::DbaseIII:
        // Two end marks are written, though read stops at the first.
        data = bytes + QByteArray("\x1a\x1a", 2);
        break;
    case MemoStyle::DbaseIV: {
        data.resize(8);
        auto* h = reinterpret_cast<uchar*>(data.data());
        h[0] = 0xFF; h[1] = 0xFF; h[2] = 0x08; h[3] = 0x00;
        qToLittleEndian<quint32>(quint32(bytes.size() + 8), h + 4);
        data += bytes;
        break;
    }
    case MemoStyle::FoxPro: {
        data.resize(8);
        auto* h = reinterpret_cast<uchar*>(data.data());
        qToBigEndian<quint32>(1, h);   // 1: text
        qToBigEndian<quint32>(quint32(bytes.size()), h + 4);
        data += bytes;
        break;
    }
    }
    // Whole blocks, so that the file size always names the next free block.
    const qsizetype blocks = (data.size() + m_blockSize - 1) / m_blockSize;
    data.append(QByteArray(blocks * m_blockSize - data.size(), '\0'));

    const quint32 first = m_nextFree;
    QByteArray next(4, '\0');
    auto* n = reinterpret_cast<uchar*>(next.data());
    if (m_style == MemoStyle::FoxPro)
        qToBigEndian<quint32>(quint32(first + blocks), n);
    else
        qToLittleEndian<quint32>(quint32(first + blocks), n);
    // The data goes in before the header pointer. If the header write fails, Open still finds the
    // end from the file size. m_nextFree moves only after every write and the flush succeed, so a
    // failed append leaves it unchanged.
    if (!m_file->seek(qint64(first) * m_blockSize) || m_file->write(data) != data.size()
        || !m_file->seek(0) || m_file->write(next) != 4 || !m_file->flush())
        return platform::Fail(QStringLiteral("Cannot write the memo file %1: %2")
                                  .arg(QDir::toNativeSeparators(m_file->fileName()), m_file->errorString()));
    m_nextFree = quint32(first + blocks);
    // The returned block is the number read takes to get this text back.
    return first;
}

} // namespace carddb
