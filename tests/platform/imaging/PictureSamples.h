/*
 * Shared helpers for the imaging tests: a reporter that records messages, sample pictures in 8-bit
 * indexed and 24-bit form, a per-channel difference measure and a runner for the gm command line.
 * The samples depend only on their size, and for Sample8 a seed, so a test can rebuild the same
 * picture to compare against; the indexed ones share the seven colours of SamplePalette.
 */
#pragma once

#include "platform/core/Reporter.h"

#include <QColor>
#include <QImage>
#include <QProcess>
#include <QStringList>
#include <QVector>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace imagingtest {

// Records every message and answers Ok.
class RecordingReporter : public platform::Reporter {
public:
    platform::Message::Answer show(const platform::Message& message) override
    {
        // Messages are kept in order so tests can count them and check each field, clearing the
        // vector between steps.
        shown.push_back(message);
        return platform::Message::Answer::Ok;
    }
    std::vector<platform::Message> shown;
};

inline const QVector<QRgb>& SamplePalette()
{
    // Static, so every call returns the same vector that tests compare colour tables against.
    static const QVector<QRgb> palette{qRgb(255, 0, 0),     qRgb(0, 255, 0),   qRgb(0, 0, 255),
                                       qRgb(255, 255, 255), qRgb(0, 0, 0),     qRgb(10, 200, 30),
                                       qRgb(128, 64, 192)};
    return palette;
}

// 300 x 9 pixels: even rows start with 260 equal pixels (longer than any
// run-length packet), the rest varies from pixel to pixel or in pairs.
inline QImage Sample8(int width = 300, int height = 9, int seed = 0)
{
    QImage image(width, height, QImage::Format_Indexed8);
    image.setColorTable(SamplePalette());
    for (int y = 0; y < height; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < width; ++x)
            row[x] = static_cast<uchar>((x < 260 && y % 2 == 0) ? (1 + seed) % 7 : ((x / 2) + y + seed + (x % 5 == 0 ? 3 : 0)) % 7);
    }
    return image;
}

inline QImage Sample24(int width = 300, int height = 9)
{
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const QColor c = (x < 260 && y % 2 == 0)
                                 ? QColor(20, 40, 60)
                                 : QColor(x * 255 / (width - 1), y * 255 / std::max(1, height - 1), 128);
            image.setPixelColor(x, y, c);
        }
    }
    return image;
}

// Pictures a JPEG can carry closely: bands of palette colours 16 pixels
// wide, or a gradient.
inline QImage Smooth8(int width = 300, int height = 9)
{
    QImage image(width, height, QImage::Format_Indexed8);
    image.setColorTable(SamplePalette());
    for (int y = 0; y < height; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < width; ++x)
            row[x] = static_cast<uchar>((x / 16) % 7);
    }
    return image;
}

inline QImage Smooth24(int width = 300, int height = 9)
{
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, QColor(x * 255 / (width - 1), 100 + y * 4, 200 - x * 100 / (width - 1)));
    return image;
}

// Mean absolute difference per colour channel; -1 when the sizes differ.
inline double MeanDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    }
    // Averaged over every pixel and its three channels, alpha ignored: one pixel off by 30 in red
    // on a 10 x 1 picture gives 30 / 30 = 1.0.
    return sum / (3.0 * a.width() * a.height());
}

// Runs the GraphicsMagick command line; the test fails when it does.
inline QString Gm(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("gm"), arguments);
    // After up to 30 seconds a failure or non-zero exit is recorded without stopping the test, and
    // the trimmed output is still returned.
    const bool finished = process.waitForFinished(30000);
    EXPECT_TRUE(finished && process.exitCode() == 0)
        << "gm " << arguments.join(QLatin1Char(' ')).toStdString() << ": "
        << process.readAllStandardError().toStdString();
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

} // namespace imagingtest
