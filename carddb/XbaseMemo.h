#pragma once

#include "platform/core/Result.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>

namespace carddb {

// Layout of a memo file beside a .dbf.
enum class MemoStyle {
    DbaseIII,   // .dbt, 512-byte blocks, text ended by 0x1A 0x1A
    DbaseIV,    // .dbt, block size at byte 20; blocks start FF FF 08 00 + length
    FoxPro,     // .fpt, big-endian; block size at byte 6; blocks start type + length
};

// A memo file. Blocks are only appended; a changed memo gets new blocks and
// the old ones are left unused, as the xBase programs do. Every write leaves
// the file readable: data first, then the next-free-block in the header.
class XbaseMemo {
public:
    // `tableName` (the .dbf's base name) goes into a dBASE IV header.
    static platform::Result<XbaseMemo> Create(const QString& path, MemoStyle style, const QString& tableName);
    static platform::Result<XbaseMemo> Open(const QString& path, MemoStyle style);

    // The memo text at a block, as code page 1252 bytes. A block outside the
    // file or a damaged block header is an error; the length read never goes
    // past the end of the file.
    platform::Result<QByteArray> read(quint32 block);
    // Stores bytes in new blocks and returns the first block's number.
    platform::Result<quint32> append(const QByteArray& bytes);

    MemoStyle style() const { return m_style; }
    quint32 blockSize() const { return m_blockSize; }

private:
    XbaseMemo(std::unique_ptr<QFile> file, MemoStyle style, quint32 blockSize, quint32 nextFree);
    platform::Error damaged(const QString& what) const;

    std::unique_ptr<QFile> m_file;
    MemoStyle m_style;
    quint32 m_blockSize;
    quint32 m_nextFree;
};

} // namespace carddb
