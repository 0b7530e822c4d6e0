/*
 * Fuzzes the player with a fixed-seed generator. Three well-formed files, two fixtures and one
 * built to reach most record kinds, are mutated in turn by Mutator, whose record-aware cases use
 * offsets from RecordOffsets. Every mutant is rendered and must not crash. A header that
 * ReadWmfHeader rejects must give a failed status and an all-white image. Enough mutants must fail
 * to show that the damage reaches the error paths.
 */
#include "platform/metafile/WmfHeader.h"

#include "tests/platform/metafile/RenderWmf.h"
#include "tests/platform/metafile/WmfBuilder.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace wmftest;

namespace {

// A fixed count and seed make every run replay the same mutations, so a failure can be reproduced
// by its mutation number.
constexpr int kMutations = 20000;
constexpr std::uint32_t kSeed = 20240611;

// A file that uses most of what the player reads: objects, states, clips,
// every shape, text in both records, and bitmaps in all three blits.
QByteArray Everything()
{
    // Drops the 14-byte bitmap file header, which leaves the packed bitmap that the DIB records
    // carry.
    const QByteArray dib = ReadFixture("bits4.bmp").mid(14);
    WmfBuilder b;
    b.window(0, 0, 100, 100).viewport(0, 0, 200, 200).add(kSetMapMode, {8});
    b.pen(0x2201, 1, Qt::blue).select(0).solidBrush(Qt::red).select(1);
    b.add(0x02FC, {2, 0x00ff, 0, 3}).font(-12, "Liberation Serif", 450).select(3);
    QByteArray pattern;
    WmfBuilder::put16(pattern, 5);
    WmfBuilder::put16(pattern, 0);
    b.addBytes(0x0142, pattern + dib);
    b.add(kSaveDc, {}).add(kIntersectClipRect, {90, 90, 5, 5}).add(kExcludeClipRect, {50, 50, 40, 40});
    b.rectangle(1, 2, 30, 40).ellipse(10, 10, 60, 30).add(kRoundRect, {5, 5, 80, 80, 60, 60});
    b.add(kArc, {10, 50, 50, 90, 90, 90, 10, 10}).add(kPie, {50, 90, 10, 50, 90, 90, 10, 10});
    b.add(kChord, {10, 50, 50, 90, 90, 90, 10, 10});
    b.add(kPolyline, {3, 0, 0, 50, 50, 100, 0}).add(kPolygon, {3, 10, 10, 90, 10, 10, 90});
    b.add(kPolyPolygon, {2, 3, 3, 0, 0, 10, 0, 0, 10, 20, 20, 30, 20, 20, 30});
    b.add(kMoveTo, {5, 5}).add(kLineTo, {95, 95}).add(kRestoreDc, {-1});
    b.add(kSetTextAlign, {24}).add(kSetBkMode, {2}).textOut(10, 90, "Text");
    // ExtTextOut with a rectangle, the 3-character string padded to 4 bytes, and one advance word
    // for each character.
    QByteArray ext;
    for (const int v : {50, 5, 3, 6, 0, 0, 100, 100})
        WmfBuilder::put16(ext, v);
    ext += "Abc";
    ext += '\0';
    for (const int v : {8, 8, 8})
        WmfBuilder::put16(ext, v);
    b.addBytes(kExtTextOut, ext);
    b.select(4).rectangle(60, 60, 99, 99);
    b.stretchDib(QRect(0, 60, 40, 40), QRect(0, 0, 3, 2), dib);
    b.dibStretchBlt(QRect(40, 60, 20, -20), QRect(0, 0, 3, 2), dib);
    QByteArray blit;
    WmfBuilder::put32(blit, 0x008800C6);
    for (const int v : {0, 0, 2, 3, 1, 1})
        WmfBuilder::put16(blit, v);
    b.addBytes(kDibBitBlt, blit + dib);
    b.remove(0).remove(1).remove(2).remove(3).remove(4);
    WmfBuilder::Options options;
    options.placeable.on = true;
    options.placeable.box = QRect(0, 0, 100, 100);
    return b.build(options);
}

// Byte offsets of the records of a well-formed file.
std::vector<qsizetype> RecordOffsets(const QByteArray& file)
{
    std::vector<qsizetype> offsets;
    // A file that starts with the low bytes of the placeable key (D7 CD, as put32 writes
    // 0x9AC6CDD7) skips those 22 bytes. Every file then skips the 18-byte standard header.
    qsizetype at = (file.size() > 4 && uchar(file[0]) == 0xD7 && uchar(file[1]) == 0xCD) ? 22 : 0;
    at += 18;
    while (at + 6 <= file.size()) {
        offsets.push_back(at);
        const quint32 words = uchar(file[at]) | (uchar(file[at + 1]) << 8)
            | (uchar(file[at + 2]) << 16) | (quint32(uchar(file[at + 3])) << 24);
        // A size under 3 words cannot cover the record header and would stop the walk from moving
        // forward, so the list ends here.
        if (words < 3)
            break;
        at += qsizetype(words) * 2;
    }
    return offsets;
}

class Mutator {
public:
    explicit Mutator(std::uint32_t seed) : m_random(seed) {}

    QByteArray mutate(const QByteArray& seed, const std::vector<qsizetype>& records)
    {
        QByteArray file = seed;
        switch (pick(6)) {
        case 0: // bit flips
            for (qsizetype i = 0, n = 1 + pick(4); i < n; ++i) {
                const qsizetype at = pick(file.size());
                file[at] = char(file[at] ^ (1 << pick(8)));
            }
            break;
        case 1: // truncation
            file.truncate(pick(file.size()));
            break;
        case 2: { // a record's size field
            const qsizetype at = records[size_t(pick(qsizetype(records.size())))];
            // Only the low word of the size is read, which is enough for the seeds' records. old -
            // 1 and old * 2 give sizes just short of the record and well past it.
            const quint32 old = quint32(uchar(file[at]) | (uchar(file[at + 1]) << 8));
            const quint32 sizes[] = {0, 1, 2, 3, old - 1, old + 1, old * 2, 0xFFFF, 0x7FFFFFFF,
                                     0xFFFFFFFF, quint32(m_random())};
            put32(file, at, sizes[pick(std::size(sizes))]);
            break;
        }
        case 3: { // a parameter word: counts, sizes, coordinates, indexes
            const qsizetype at = records[size_t(pick(qsizetype(records.size())))];
            const quint32 words = quint32(uchar(file[at]) | (uchar(file[at + 1]) << 8));
            if (words > 3) {
                // Chosen among the record's own parameter words, which start 6 bytes into it.
                const qsizetype word = at + 6 + 2 * pick(words - 3);
                const int values[] = {0, 1, 2, 0x7FFF, 0x8000, 0xFFFF, int(m_random() & 0xFFFF)};
                if (word + 1 < file.size())
                    put16(file, word, values[pick(std::size(values))]);
            }
            break;
        }
        case 4: { // a header word
            const int values[] = {0, 1, 2, 3, 9, 0x7FFF, 0xFFFF, int(m_random() & 0xFFFF)};
            // With a placeable header, the first 20 words are exactly its 11 words plus the 9
            // words of the standard header.
            put16(file, 2 * pick(qMin<qsizetype>(20, file.size() / 2)), values[pick(std::size(values))]);
            break;
        }
        default: { // a stretch of bytes copied over another place
            const qsizetype from = pick(file.size()), to = pick(file.size());
            // At most 63 bytes, cut so that neither the source nor the destination runs past the
            // end. The file keeps its size.
            const qsizetype length = qMin(pick(64), qMin(file.size() - from, file.size() - to));
            file.replace(to, length, file.mid(from, length));
            break;
        }
        }
        return file;
    }

private:
    // Returns an index below n, or 0 when n is 0 or negative.
    qsizetype pick(qsizetype n) { return n <= 0 ? 0 : qsizetype(m_random() % quint64(n)); }
    static void put16(QByteArray& file, qsizetype at, int value)
    {
        file[at] = char(value & 0xFF);
        file[at + 1] = char((value >> 8) & 0xFF);
    }
    static void put32(QByteArray& file, qsizetype at, quint32 value)
    {
        put16(file, at, int(value & 0xFFFF));
        put16(file, at + 2, int(value >> 16));
    }

    std::mt19937 m_random;
};

TEST(WmfFuzz, MutatedFilesNeverCrashAndBadHeadersDrawNothing)
{
    const std::vector<QByteArray> seeds = {ReadFixture("shapes.wmf"), ReadFixture("picture.wmf"),
                                           Everything()};
    std::vector<std::vector<qsizetype>> records;
    for (const QByteArray& seed : seeds) {
        ASSERT_GT(seed.size(), 100);
        // Each seed must play cleanly and give more than 10 records; otherwise the mutations would
        // start from a broken file.
        ASSERT_TRUE(RenderWmf(seed, {40, 30}).status.ok());
        records.push_back(RecordOffsets(seed));
        ASSERT_GT(records.back().size(), 10u);
    }

    Mutator mutator(kSeed);
    int failures = 0;
    for (int i = 0; i < kMutations; ++i) {
        const size_t s = size_t(i) % seeds.size();
        const QByteArray file = mutator.mutate(seeds[s], records[s]);
        const Rendered out = RenderWmf(file, {40, 30});
        if (!out.status.ok())
            ++failures;
        // Only mutants with a rejected header must fail. Others may play fully or stop at a
        // damaged record.
        if (!platform::ReadWmfHeader(file).ok()) {
            ASSERT_FALSE(out.status.ok()) << "mutation " << i;
            ASSERT_TRUE(AllWhite(out.image)) << "mutation " << i;
        }
    }
    // The mutations must reach the failure paths, not only harmless bytes.
    EXPECT_GT(failures, kMutations / 10);
}

} // namespace
