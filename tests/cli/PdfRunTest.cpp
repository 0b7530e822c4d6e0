/*
 * Checks the print command's PDF output for a run of three records, both as one multi-page file
 * and as one file per document. SetUp first skips the test when the base fixture skipped or when
 * any of the PDF and barcode tools is missing. It then designs the card, saves records 1 to 3
 * through the card store and closes the card, so every test starts from the same three saved
 * records. The tests print through the base fixture's print(), then inspect the result with the
 * external poppler and zbar tools.
 */
#include "tests/cli/PrintCliFixture.h"

#include <QFileInfo>

namespace {

// A credit-card design with a 24 × 30 mm photo, a name and a Code 39 barcode
// of the serial, and records 1 to 3 with 480 × 600 photos.
class PdfRun : public PrintCliTest {
protected:
    void SetUp() override
    {
        PrintCliTest::SetUp();
        // The base SetUp may already have skipped; building the card then would work on a home
        // that was never set up.
        if (IsSkipped())
            return;
        // GTEST_SKIP inside SetUp ends SetUp and skips the test body, so a missing tool skips the
        // test instead of failing it.
        for (const char* tool : {"pdffonts", "pdfimages", "zbarimg"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " is needed";
        carddb::CardBuilder design;
        design.cardSize(85.6, 54);
        design.photo(QLatin1Char('a'), QStringLiteral("Photo"), 4, 4, 24, 30);
        design.userField(QStringLiteral("Name"), 31, 4, 51, 7).fontName = QStringLiteral("Arial");
        design.barcode(8, -1, 31, 20, 51, 20);
        addCard(QStringLiteral("Test"), design);

        cardstore::CardState state;
        load(state, QStringLiteral("Test"));
        const cardstore::CardEnv e = env();
        for (int serial = 1; serial <= 3; ++serial) {
            (void)cardstore::ClearCard(state, e);
            // Clearing loadedRecord and setting currentSerial before each save stores a separate
            // record under serial 1, 2 and 3 rather than changing the previous one.
            state.loadedRecord = -1;
            state.currentSerial = serial;
            state.fields.values[1] = QStringLiteral("Holder %1").arg(serial);
            QImage face(480, 600, QImage::Format_RGB32);
            // The red part differs per serial (40, 80 and 120), so the three photos are distinct
            // images and the PDF cannot share one image object between pages.
            face.fill(QColor(40 * serial, 90, 200));
            ASSERT_TRUE(state.photo(1)->image.assign(face));
            // The slot is marked as filled so the record is saved with its photo.
            state.photoAEmpty = false;
            ASSERT_TRUE(cardstore::SaveRecord(state, e).ok()) << serial;
        }
        // The card is closed before any test runs the command line against the same card store.
        cardstore::CloseCard(state, e);
    }

    // SkipEmptyParts drops the empty piece after the tool's final newline, so every entry is a
    // real output line.
    static QStringList Lines(const QString& text) { return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
};

TEST_F(PdfRun, EveryPageOfTheRunGoesIntoOneFileWithItsFontsAndPhotosEmbeddedOnce)
{
    const QString file = pdf(QStringLiteral("run.pdf"));
    const auto run = print({QStringLiteral("--serials"), QStringLiteral("1-3"), QStringLiteral("--pdf"), file,
                            QStringLiteral("--layout"), QStringLiteral("0,0,0,0,0,0,0,0")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // Standard output names only the written file, one path per line.
    EXPECT_EQ(run.out, file + QLatin1Char('\n'));
    // Without --pdf-per-document the run must not split off numbered files.
    EXPECT_FALSE(QFileInfo::exists(pdf(QStringLiteral("run-2.pdf"))));
    EXPECT_EQ(ReadPdfInfo(file).pages, 3);

    // pdffonts lists every embedded font object: a heading, a rule, then one
    // line per font, none of them twice.
    const QStringList fonts = Lines(RunTool(QStringLiteral("pdffonts"), {file})).mid(2);
    ASSERT_FALSE(fonts.isEmpty());
    QStringList names;
    for (const QString& line : fonts)
        names << line.section(QLatin1Char(' '), 0, 0);
    names.removeDuplicates();
    EXPECT_EQ(names.size(), fonts.size()) << fonts.join(QLatin1Char('\n')).toStdString();

    // One photo per page, as JPEG at about 300 pixels per inch.
    const QStringList images = Lines(RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file})).mid(2);
    // Exactly three images: one per page, and none repeated.
    ASSERT_EQ(images.size(), 3) << images.join(QLatin1Char('\n')).toStdString();
    for (const QString& line : images) {
        const QStringList cols = line.simplified().split(QLatin1Char(' '));
        // The check needs at least 14 columns so that indices 8 and 12 exist. In pdfimages -list
        // output, column 8 is the encoding and column 12 is the horizontal pixels per inch.
        ASSERT_GE(cols.size(), 14);
        EXPECT_EQ(cols[8], QStringLiteral("jpeg")) << line.toStdString();
        // At 300 ppi the 24 mm frame takes about 283 pixels across, so the 480-pixel photos are
        // expected to be resampled, not embedded at full size.
        EXPECT_NEAR(cols[12].toInt(), 300, 5) << line.toStdString();
    }

    // Every page is its own card: the barcode of page 2 reads serial 2 (eight
    // digits, then the check digit).
    const QString base = tmp.dir() + QStringLiteral("/page2");
    // pdftoppm renders page 2 alone at 300 dpi. With -singlefile it writes base + ".png" with no
    // page suffix, which is the name zbarimg reads below.
    RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-f"), QStringLiteral("2"),
                                         QStringLiteral("-l"), QStringLiteral("2"), QStringLiteral("-png"),
                                         QStringLiteral("-singlefile"), file, base});
    const QString decoded = RunTool(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"),
                                                                base + QStringLiteral(".png")}).trimmed();
    // Only the start is checked, since the decoded text also carries the check digit after the
    // eight serial digits.
    EXPECT_TRUE(decoded.startsWith(QStringLiteral("00000002"))) << decoded.toStdString();
}

TEST_F(PdfRun, PerDocumentFilesAreKeptOnRequest)
{
    const QString file = pdf(QStringLiteral("card.pdf"));
    const auto run = print({QStringLiteral("--serials"), QStringLiteral("1-3"), QStringLiteral("--pdf"), file,
                            QStringLiteral("--pdf-per-document"), QStringLiteral("--layout"),
                            QStringLiteral("0,0,0,0,0,0,0,0")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // The first document keeps the given name and later ones gain "-2" and "-3" before the
    // extension, the naming PdfDocumentPath is tested for.
    const QStringList files{file, pdf(QStringLiteral("card-2.pdf")), pdf(QStringLiteral("card-3.pdf"))};
    EXPECT_EQ(run.out, files.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    for (const QString& name : files)
        EXPECT_EQ(ReadPdfInfo(name).pages, 1) << name.toStdString();

    // The option names how PDF files are split; a printer queue has none.
    const auto queue = print({QStringLiteral("--serial"), QStringLiteral("1"), QStringLiteral("--printer"),
                              QStringLiteral("Q"), QStringLiteral("--pdf-per-document")});
    // Status 2 is the refusal of bad usage, the same status the usage tests expect.
    EXPECT_EQ(queue.status, 2);
}

} // namespace
