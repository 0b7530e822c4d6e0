/*
 * Tests the per-record file helpers. RecordFilePath places a record's photo, signature and other
 * files in a tree named by the serial's hexadecimal digits, and serial ranges from the registry, a
 * special directory and flat files in the photo directory can override that place. The file also
 * covers the signature encoder and decoder, the JPEG quality chosen for a slot, and the blank
 * photo written for an empty slot. The fixture loads a card with photo slots lettered 'a' and 'b'
 * and a signature object, and keeps one CardRegistry for every call that needs one.
 */
#include "CardFixture.h"

#include "cardstore/RecordFiles.h"

#include <QDir>
#include <QFile>
#include <QImage>

using namespace cardstore;

namespace {

class RecordFilesTest : public CardFixture {
protected:
    void SetUp() override
    {
        carddb::CardBuilder card;
        card.photo(QLatin1Char('a'), QStringLiteral("Face"), 1, 1, 20, 25);
        card.photo(QLatin1Char('b'), QStringLiteral("Side"), 30, 1, 20, 25);
        carddb::ObjectRow sign;
        sign.fieldType = carddb::StoredCode(carddb::FieldType::Signature);
        card.object(sign);
        addCard(QStringLiteral("Files"), card);
        load(state, QStringLiteral("Files"));
        registryFor = std::make_unique<CardRegistry>(tmp.home());
    }
    QString photoDir() const { return state.photoDirectory; }
    QString under(const QString& dir, const QString& rest) const { return QDir::toNativeSeparators(dir + QLatin1Char('/') + rest); }
    // createDirectories is false, so these lookups never create the directories that the tests
    // later check for.
    RecordPath path(int slot, long long serial, const char* ext, bool letter = true)
    {
        return RecordFilePath(state, state, *registryFor, slot, serial, QString::fromLatin1(ext),
                              {.withLetter = letter, .createDirectories = false});
    }
    CardState state;
    std::unique_ptr<CardRegistry> registryFor;
};

} // namespace

TEST_F(RecordFilesTest, TreeLayoutFollowsTheSerialInHexadecimal)
{
    struct Case {
        int slot;
        long long serial;
        const char* ext;
        bool letter;
        const char* rest;
    };
    // The serial's low seven hex digits form three two-digit directories and the start of the file
    // name, followed by the slot letter when withLetter is set. For example, 1234 is 0x4d2, giving
    // 00/00/4d/2 and, for slot 2, the file 2b.JPG. For -1 all seven digits are f, so the scratch
    // record's files sit apart from every real serial's.
    const Case cases[] = {
        {2, 1234, ".JPG", true, "00/00/4d/2b.JPG"},
        {1, 1234, ".SIG", false, "00/00/4d/2.SIG"},
        {1, 99999999, ".JPG", true, "5f/5e/0f/fa.JPG"},
        {1, 1, ".TPI", false, "00/00/00/1.TPI"},
        {1, -1, ".JPG", true, "ff/ff/ff/ffa.JPG"},   // the scratch record's slots stay apart
        {2, -1, ".JPG", true, "ff/ff/ff/ffb.JPG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rest);
        EXPECT_EQ(path(c.slot, c.serial, c.ext, c.letter).path, under(photoDir(), QString::fromLatin1(c.rest)));
    }
    // Writing paths make their directories; reading paths do not.
    EXPECT_FALSE(QDir(under(photoDir(), QStringLiteral("00/00/4d"))).exists());
    // Default options create directories, so only this call makes 00/00/4d exist.
    const RecordPath made = RecordFilePath(state, state, *registryFor, 1, 1234, QStringLiteral(".JPG"), {});
    EXPECT_FALSE(made.error);
    EXPECT_TRUE(QDir(under(photoDir(), QStringLiteral("00/00/4d"))).exists());
}

TEST_F(RecordFilesTest, RangesSpecialDirectoryAndFlatFiles)
{
    auto ini = registry();
    // SnStart2, SnStop2 and SnPath2 send serials 1000 to 1999 to Batch2. 1500 is 0x5dc and lands
    // there as 00/00/5d/ca. 2000 is 0x7d0, falls outside the range and stays in the photo
    // directory.
    ASSERT_TRUE(ini.writeString(QStringLiteral("Files.info"), QStringLiteral("SnStart2"), QStringLiteral("1000")).ok());
    ASSERT_TRUE(ini.writeString(QStringLiteral("Files.info"), QStringLiteral("SnStop2"), QStringLiteral("1999")).ok());
    const QString batch = tmp.dir() + QStringLiteral("/Batch2");
    ASSERT_TRUE(ini.writeString(QStringLiteral("Files.info"), QStringLiteral("SnPath2"), batch).ok());
    EXPECT_EQ(path(1, 1500, ".JPG").path, under(batch, QStringLiteral("00/00/5d/ca.JPG")));
    EXPECT_EQ(path(1, 2000, ".JPG").path, under(photoDir(), QStringLiteral("00/00/7d/0a.JPG")));

    // A special photo directory set on the state takes the place of the photo directory for serial
    // 2000. It is cleared again so the flat-file checks below see the normal directory.
    state.specialPhotoDirectory = tmp.dir() + QStringLiteral("/Special");
    EXPECT_EQ(path(1, 2000, ".JPG").path, under(state.specialPhotoDirectory, QStringLiteral("00/00/7d/0a.JPG")));
    state.specialPhotoDirectory.clear();

    // A flat file in the registry's photo directory wins for photo slot 1,
    // whatever the case of its name; slot 2 never uses it.
    tmp.write(QStringLiteral("Cards/Files/00002222.jpg"), "x");
    // The flat name is the serial as eight decimal digits, here 00002222, and it is found despite
    // its lower-case extension. Slot 2 still gets the tree path 00/00/8a/eb, since 2222 is 0x8ae.
    // No 00 directory appears, because both lookups are reading paths.
    EXPECT_EQ(path(1, 2222, ".JPG").path, under(photoDir(), QStringLiteral("00002222.jpg")));
    EXPECT_EQ(path(2, 2222, ".JPG").path, under(photoDir(), QStringLiteral("00/00/8a/eb.JPG")));
    EXPECT_FALSE(QDir(under(photoDir(), QStringLiteral("00"))).exists());
}

TEST_F(RecordFilesTest, SignatureFormatByteForByte)
{
    SignatureBuffer sig;
    sig.count = 3;
    sig.points[0] = {10, -5};
    sig.points[1] = {-20, 40};
    sig.points[2] = {7, 7};
    sig.values[1] = 99;
    // The encoding is compared as hex text so that a failure shows which bytes differ.
    const QByteArray bytes = EncodeSignature(sig);
    QByteArray expected("Velkarion SIGNATURE v1.20.XXX ");
    expected += QByteArray::fromHex("03000000" "ecff" "fbff" "0a00" "2800"
                                    "0a00fbff" "ecff2800" "07000700"
                                    "0000" "6300" "0000");
    EXPECT_EQ(bytes.toHex(), expected.toHex());

    SignatureBuffer back;
    // Decoding returns the point count and fills points, values and headerFlag from the bytes.
    EXPECT_EQ(DecodeSignature(bytes, back), 3);
    EXPECT_EQ(back.points[1].x, -20);
    EXPECT_EQ(back.values[1], 99);
    EXPECT_EQ(back.headerFlag, 0);

    // Headers: foreign ones read without regard to case, the 001 one is kept.
    const QByteArray body = bytes.mid(30);
    struct Case {
        QByteArray header;
        int points;
        int flag;
    };
    const Case cases[] = {
        {"orbisel signature V1.20.xxx ", 3, 0},
        {"Orbisel SIGNATURE v1.10.XXX ", 3, 0},
        {"Velkarion SIGNATURE v1.10.XXX ", 3, 0},
        {"Velkarion SIGNATURE v1.20.001 ", 3, 1},
        {"velkarion SIGNATURE v1.20.XXX ", 0, 0},   // the own headers are exact
        {"Something else entirely here..", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header.toStdString());
        SignatureBuffer read;
        EXPECT_EQ(DecodeSignature(c.header + body, read), c.points);
        EXPECT_EQ(read.headerFlag, c.flag);
        if (c.points) {
            // Whatever header was read, encoding writes this code's own v1.20 header, in the 001
            // form only when headerFlag came back as 1.
            EXPECT_TRUE(EncodeSignature(read).startsWith(c.flag ? "Velkarion SIGNATURE v1.20.001 " : "Velkarion SIGNATURE v1.20.XXX "));
        }
    }
}

TEST_F(RecordFilesTest, SignatureCountsAreBounded)
{
    SignatureBuffer full;
    // MaxPoints points are filled, each with its own value, so a read that shifted values against
    // points would show.
    full.count = SignatureBuffer::MaxPoints;
    for (int i = 0; i < full.count; ++i) {
        full.points[i] = {static_cast<int16_t>(i), static_cast<int16_t>(-i)};
        full.values[i] = static_cast<int16_t>(5000 + i);
    }
    SignatureBuffer read;
    EXPECT_EQ(DecodeSignature(EncodeSignature(full), read), 1999);   // 2000 written reads as 1999
    // The values stay with their points: they are read after all 2000 points.
    EXPECT_EQ(read.points[1998].x, 1998);
    EXPECT_EQ(read.values[0], 5000);
    EXPECT_EQ(read.values[1998], 5000 + 1998);
    EXPECT_EQ(read.values[1999], 0);

    QByteArray negative = EncodeSignature(full);
    negative[30] = '\x00';
    negative[31] = '\x80';   // low 16 bits negative
    EXPECT_EQ(DecodeSignature(negative, read), 0);

    // A file cut short gives the points it holds whole.
    SignatureBuffer few;
    few.count = 10;
    // The cut keeps the 30-byte header, 12 more bytes, four 4-byte points and 2 bytes of a fifth
    // point. Only the four whole points are counted.
    const QByteArray cut = EncodeSignature(few).left(30 + 12 + 4 * 4 + 2);
    EXPECT_EQ(DecodeSignature(cut, read), 4);
}

TEST_F(RecordFilesTest, SignatureFilesFollowTheRecord)
{
    state.signatureBuffer->count = 2;
    state.signatureBuffer->points[1] = {3, 4};
    // WriteSignatureFile returns a staged name and a final name, and the test does the rename
    // itself before reading back. 77 is 0x4d, so the signature, which has no letter, lands at
    // 00/00/04/d.SIG.
    auto staged = WriteSignatureFile(state, *registryFor, 77);
    ASSERT_TRUE(staged.ok()) << staged.error().toStdString();
    EXPECT_TRUE(QFile::rename(staged->staged, staged->final));
    EXPECT_EQ(staged->final, under(photoDir(), QStringLiteral("00/00/04/d.SIG")));
    state.signatureBuffer->clear();
    EXPECT_EQ(ReadSignatureFile(state, *registryFor, 77), 2);
    EXPECT_EQ(state.signatureBuffer->points[1].y, 4);
    // Serial 78 has no signature file, which reads as zero points rather than as an error.
    EXPECT_EQ(ReadSignatureFile(state, *registryFor, 78), 0);
}

TEST_F(RecordFilesTest, PhotoQualityAndBlankPhotos)
{
    struct Case {
        const char* ini;
        const char* caption;
        int quality;
    };
    // Quality defaults to 90. Compression=0 and LockCompression=1 both leave it at 90. A slot
    // captioned Thumbprint takes ThumbnailComp instead of Compression.
    const Case cases[] = {
        {"", "Face", 90},
        {"[Database]\nCompression=40\n", "Face", 40},
        {"[Database]\nCompression=0\n", "Face", 90},
        {"[Database]\nCompression=40\nLockCompression=1\n", "Face", 90},
        {"[Database]\nCompression=40\n[General]\nThumbnailComp=25\n", "Thumbprint", 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        tmp.write(QStringLiteral("Ini/Velkarion.ini"), c.ini);
        PhotoSlot slot;
        slot.caption = QString::fromLatin1(c.caption);
        EXPECT_EQ(PhotoQuality(*registryFor, slot), c.quality);
    }

    // Slot 1 was never given a picture, so serial 5's photo is staged as a 384 × 256 blank picture
    // whose final name is 00/00/00/5a.JPG.
    auto staged = WritePhotoFile(state, *registryFor, 1, 5);
    ASSERT_TRUE(staged.ok()) << staged.error().toStdString();
    const QImage blank(staged->staged);
    EXPECT_EQ(blank.size(), QSize(384, 256));
    EXPECT_TRUE(staged->final.endsWith(QStringLiteral("00/00/00/5a.JPG")));
}
