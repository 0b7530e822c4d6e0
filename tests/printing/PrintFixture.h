#pragma once

#include "cardstore/RecordStore.h"
#include "printing/CardPrinting.h"
#include "printing/QtPrintDevice.h"
#include "tests/cardstore/CardFixture.h"
#include "tests/support/QtPrinters.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

// What poppler's pdfinfo says of a PDF file.
struct PdfInfo {
    int pages = 0;
    double widthPt = 0;
    double heightPt = 0;
    QString title;
};

inline QString RunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline PdfInfo ReadPdfInfo(const QString& pdf)
{
    const QString text = RunTool(QStringLiteral("pdfinfo"), {pdf});
    PdfInfo info;
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption);
    static const QRegularExpression size(QStringLiteral("^Page size:\\s+([\\d.]+) x ([\\d.]+) pts"),
                                         QRegularExpression::MultilineOption);
    static const QRegularExpression title(QStringLiteral("^Title:\\s+(.*)$"), QRegularExpression::MultilineOption);
    if (const auto m = pages.match(text); m.hasMatch())
        info.pages = m.captured(1).toInt();
    if (const auto m = size.match(text); m.hasMatch()) {
        info.widthPt = m.captured(1).toDouble();
        info.heightPt = m.captured(2).toDouble();
    }
    if (const auto m = title.match(text); m.hasMatch())
        info.title = m.captured(1).trimmed();
    return info;
}

// Pages are rasterised at this resolution.
constexpr int RasterDpi = 40;

inline double MmToPx(double mm) { return mm / 25.4 * RasterDpi; }
inline double PtToMm(double pt) { return pt / 72.0 * 25.4; }

// One page of a PDF as poppler's pdftoppm draws it; null on failure.
inline QImage RasterPage(const QString& pdf, int page, const QString& scratchBase)
{
    const QString n = QString::number(page);
    RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(RasterDpi), QStringLiteral("-f"), n,
                                        QStringLiteral("-l"), n, QStringLiteral("-png"), QStringLiteral("-singlefile"),
                                        pdf, scratchBase});
    return QImage(scratchBase + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// Share of ink (a channel below half) in the middle half of a rectangle given
// in millimetres from the page's top-left corner; -1 outside the page.
inline double InkShare(const QImage& page, double xMm, double yMm, double wMm, double hMm)
{
    const QRect r(static_cast<int>(MmToPx(xMm + wMm / 4)), static_cast<int>(MmToPx(yMm + hMm / 4)),
                  std::max(1, static_cast<int>(MmToPx(wMm / 2))), std::max(1, static_cast<int>(MmToPx(hMm / 2))));
    if (!page.rect().contains(r))
        return -1;
    int ink = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb c = page.pixel(x, y);
            ink += qRed(c) < 128 || qGreen(c) < 128 || qBlue(c) < 128 ? 1 : 0;
        }
    return static_cast<double>(ink) / (r.width() * r.height());
}

inline bool HavePoppler()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()
           && !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty();
}

// A card of CardW × CardH mm whose front is a black block with a 2 mm white
// rim, and records with serials 1 to n; printed with velkarion-cli print.
class PrintTest : public CardFixture {
protected:
    static constexpr double CardW = 54;
    static constexpr double CardH = 86;
    static constexpr double Rim = 2;

    void SetUp() override
    {
        if (!HavePoppler())
            GTEST_SKIP() << "pdfinfo and pdftoppm (poppler-utils) are needed";
    }

    static carddb::ObjectRow& AddBlock(carddb::CardBuilder& design, double x, double y, double w, double h)
    {
        carddb::ObjectRow& row = design.label(QString(), x, y, w, h);
        row.fieldType = carddb::StoredCode(carddb::FieldType::Rectangle);
        row.content = QStringLiteral("0");   // solid fill
        row.fontSize = 0;
        return row;
    }

    struct CardContents {
        int records = 1;
        bool backBlock = false;      // a block on the back as well
        std::vector<int> statuses;   // print status of record k at k − 1; 0 beyond
    };

    void makeCard(int records) { makeCard(CardContents{records, false, {}}); }

    // The test card "Test" with records 1 to contents.records.
    void makeCard(const CardContents& contents)
    {
        carddb::CardBuilder design;
        design.cardSize(CardW, CardH);
        AddBlock(design, Rim, Rim, CardW - 2 * Rim, CardH - 2 * Rim);
        if (contents.backBlock)
            AddBlock(design, Rim, Rim, CardW - 2 * Rim, CardH - 2 * Rim).frontSide = false;
        addCard(QStringLiteral("Test"), design);
        cardstore::CardState state;
        load(state, QStringLiteral("Test"));
        const cardstore::CardEnv e = env();
        for (int serial = 1; serial <= contents.records; ++serial) {
            (void)cardstore::ClearCard(state, e);
            state.loadedRecord = -1;   // a new record, not record serial - 1 moved
            state.currentSerial = serial;
            if (serial <= static_cast<int>(contents.statuses.size()))
                state.printStatus = contents.statuses[serial - 1];
            ASSERT_TRUE(cardstore::SaveRecord(state, e, {.savePhotos = false}).ok()) << serial;
        }
        cardstore::CloseCard(state, e);
    }

    void setIni(const QString& section, const QString& key, const QString& value)
    {
        ASSERT_TRUE(platform::ProfileFile(tmp.home().programIni()).writeString(section, key, value).ok());
    }

    QString pdf(const QString& name) const { return tmp.dir() + QLatin1Char('/') + name; }

    QImage page(const QString& pdfPath, int number = 1)
    {
        return RasterPage(pdfPath, number, tmp.dir() + QStringLiteral("/raster"));
    }

    // The ink of the block of the card whose top-left corner is at (x, y) mm.
    static double BlockInk(const QImage& image, double x, double y)
    {
        return InkShare(image, x + Rim, y + Rim, CardW - 2 * Rim, CardH - 2 * Rim);
    }
};

// Hands out a PDF device for path, or nothing (the operator cancelled).
class PdfSelector final : public printing::PrinterSelector {
public:
    explicit PdfSelector(QString path, std::optional<printing::PaperChoice> paper = {})
        : m_path(std::move(path)), m_paper(std::move(paper))
    {
    }
    std::unique_ptr<printing::PrintDevice> choosePrinter() override
    {
        ++asked;
        if (m_path.isEmpty())
            return nullptr;
        auto device = printing::QtPrintDevice::Open({printing::PrinterChoice::Kind::PdfFile, m_path, m_paper});
        EXPECT_TRUE(device.ok()) << device.error().toStdString();
        return device ? std::move(device).value() : nullptr;
    }
    int asked = 0;

private:
    QString m_path;
    std::optional<printing::PaperChoice> m_paper;
};
