/*
 * Runs one card end to end on the simple entry screen. A blue picture file becomes the photo, two
 * fields are typed, and Save & print writes to a PDF printer. The test then checks the saved
 * record and the stored JPEG photo's colour. It renders the PDF with pdftoppm so that zbarimg can
 * read the printed barcode back as the typed card number. A later picture must start a fresh card
 * with a higher serial.
 */
#include "tests/workstation/EntryFixture.h"

#include "cardstore/RecordFiles.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using entrytest::EntryFixture;

namespace {

// Returns the trimmed standard output, or a marker text after 60 s without finishing, so a stuck
// tool fails the comparison instead of blocking.
QString Output(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return QStringLiteral("<%1 did not finish>").arg(program);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// A photo from a file, the fields typed, Save & print to a PDF printer: the
// record and its photo are on disk and the printed barcode reads back.
TEST_F(EntryFixture, OneCardFromPictureFileToPrintedPdf)
{
    // These asserts fail the test on a machine without the tools; they do not skip it.
    for (const char* tool : {"pdftoppm", "zbarimg"})
        ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) << tool;
    open(workstation::EntryScreen::Simple);

    QImage face(240, 300, QImage::Format_RGB888);
    face.fill(QColor(30, 90, 200));
    const QString picture = tmp.file(QStringLiteral("incoming/face.png"));
    ASSERT_TRUE(face.save(picture));
    host.files = {picture};
    entry->takePicture();
    ASSERT_TRUE(entry->hasPhoto()) << reporter.texts().join(u'|').toStdString();

    type(QStringLiteral("Ann Lee"), QStringLiteral("CARD-0042"));
    printers.path = tmp.file(QStringLiteral("out/card.pdf"));
    ASSERT_TRUE(entry->saveAndPrint()) << reporter.texts().join(u'|').toStdString();
    EXPECT_TRUE(reporter.messages.empty()) << reporter.texts().join(u'|').toStdString();
    EXPECT_TRUE(entry->cardFinished());
    // The PDF is read only after the print document has been flushed.
    ASSERT_TRUE(printing::FlushPrintDocument(session->print()).ok());

    const long long serial = session->card().currentSerial;
    const auto row = record(serial);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->values[1], QStringLiteral("Ann Lee"));
    EXPECT_EQ(row->values[2], QStringLiteral("CARD-0042"));
    const cardstore::RecordPath photo =
        cardstore::RecordFilePath(session->card(), session->card(), session->env().registry, 1, serial, QStringLiteral(".jpg"),
                                  {.withLetter = true, .createDirectories = false, .findExisting = true});
    const QImage stored(photo.path);
    ASSERT_FALSE(stored.isNull()) << photo.path.toStdString();
    // A centre blue value above 150 matches the 30, 90, 200 fill, allowing for JPEG loss.
    EXPECT_GT(qBlue(stored.pixel(stored.width() / 2, stored.height() / 2)), 150);

    ASSERT_TRUE(QFileInfo::exists(printers.path));
    QTemporaryDir pages;
    // At 300 dpi the barcode has enough pixels to decode; only the first rendered page is scanned.
    Output(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), printers.path,
                                     pages.filePath(QStringLiteral("page"))});
    const QStringList rendered = QDir(pages.path()).entryList({QStringLiteral("*.png")}, QDir::Files);
    ASSERT_FALSE(rendered.isEmpty());
    EXPECT_EQ(Output(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"),
                                             pages.filePath(rendered.first())}),
              QStringLiteral("CARD-0042"));

    // The next picture starts a new card on the simple screen.
    host.files = {picture};
    entry->takePicture();
    EXPECT_FALSE(entry->cardFinished());
    EXPECT_GT(session->card().currentSerial, serial);
    EXPECT_TRUE(entry->fieldText(1).isEmpty());
}

} // namespace
