/*
 * Test support for the capture layer: a scripted host that answers the camera and file dialogs
 * from preset values and counts busy calls, a GraphicsMagick helper that reads picture properties,
 * and a fixture that builds a card with photo objects, loads it into its card state and hands the
 * capture functions an environment over that state, the program settings, the reporter and the
 * host. The tests load a card first, then create photo slots through capEnv().
 */
#pragma once

#include "capture/PhotoCapture.h"
#include "tests/cardstore/CardFixture.h"

#include <QGuiApplication>
#include <QProcess>

#include <deque>
#include <memory>

namespace capturetest {

// Answers the photo commands' dialogs as told and keeps what they were shown.
class ScriptedCaptureHost : public capture::CaptureHost {
public:
    // Returned as is for every one-list question; nullopt stands for a closed dialog.
    std::optional<int> camera;                     // the one-list answer
    std::optional<std::pair<int, int>> cameras;    // the two-list answer
    // Each file dialog takes the front answer; once the queue is empty, every further dialog
    // answers as cancelled.
    std::deque<std::optional<QString>> files;      // file dialog answers, in turn
    // Every list offered, in order; the two-list question records upper, then lower.
    std::vector<capture::CameraList> listsShown;
    int fileDialogs = 0;
    // Up on setBusy(true), down on false, so 0 after a command means the calls were paired;
    // busyShown counts only the true calls.
    int busyDepth = 0;
    int busyShown = 0;

    std::optional<int> chooseCamera(const capture::CameraList& list) override
    {
        listsShown.push_back(list);
        return camera;
    }
    std::optional<std::pair<int, int>> chooseCameras(const capture::CameraList& upper,
                                                     const capture::CameraList& lower) override
    {
        listsShown.push_back(upper);
        listsShown.push_back(lower);
        return cameras;
    }
    std::optional<QString> choosePictureFile(const QString&) override
    {
        ++fileDialogs;
        if (files.empty())
            return std::nullopt;
        auto answer = files.front();
        files.pop_front();
        return answer;
    }
    void setBusy(bool busy) override
    {
        busyDepth += busy ? 1 : -1;
        busyShown += busy ? 1 : 0;
    }
};

// GraphicsMagick's reading of a file: gm identify -format FORMAT.
inline QString GmIdentify(const QString& format, const QString& file)
{
    QProcess gm;
    gm.start(QStringLiteral("gm"), {QStringLiteral("identify"), QStringLiteral("-format"), format, file});
    // A start failure, a 30-second timeout or a non-zero exit all return text beginning "gm
    // failed: ", so a comparison with an expected value fails and shows gm's error.
    if (!gm.waitForFinished(30000) || gm.exitCode() != 0)
        return QStringLiteral("gm failed: ") + QString::fromLocal8Bit(gm.readAllStandardError());
    return QString::fromLocal8Bit(gm.readAllStandardOutput()).trimmed();
}

} // namespace capturetest

// A loaded card with the capture layer around it.
class CaptureFixture : public CardFixture {
protected:
    // A card whose photo objects have these frames (millimetres).
    void loadCard(const std::vector<QSizeF>& photos)
    {
        carddb::CardBuilder card;
        card.date(1, 1, 20, 5);
        card.userField(QStringLiteral("Name"), 1, 7, 20, 5);
        // Photo objects alternate letters a and b and captions Face and Profile, so a third photo
        // would get a and Face again.
        const QString captions[] = {QStringLiteral("Face"), QStringLiteral("Profile")};
        const QChar letters[] = {QLatin1Char('a'), QLatin1Char('b')};
        for (size_t i = 0; i < photos.size(); ++i)
            card.photo(letters[i % 2], captions[i % 2], 30, 1, photos[i].width(), photos[i].height());
        addCard(QStringLiteral("Cap"), card);
        load(s, QStringLiteral("Cap"));
    }

    capture::CaptureEnv capEnv()
    {
        // The settings read the same program ini that ini() writes, so a test writes its values
        // through ini() before the call that reads them.
        return capture::CaptureEnv{s, s, settings::ProgramSettings(tmp.home().programIni()), reporter, host};
    }
    platform::ProfileFile ini() { return platform::ProfileFile(tmp.home().programIni()); }

    // A picture file of w × h in one colour: PNG, JPEG and BMP written by
    // Qt, other formats converted by GraphicsMagick.
    QString writePicture(const QString& name, int w, int h, QColor colour = QColor(40, 120, 200))
    {
        QImage picture(w, h, QImage::Format_RGB888);
        picture.fill(colour);
        const QString path = tmp.file(name);
        // The ending after the last dot, lower-cased: FACE.JPG gives jpg, then jpeg in the next
        // step; p.Tif gives tif.
        QString ext = name.section(QLatin1Char('.'), -1).toLower();
        if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg"))
            ext = QStringLiteral("jpeg");
        if (ext == QLatin1String("jpeg") || ext == QLatin1String("png") || ext == QLatin1String("bmp")) {
            EXPECT_TRUE(picture.save(path, ext.toLatin1().constData())) << path.toStdString();
            return path;
        }
        // Other formats go through a PNG in the temp directory and gm convert with a FORMAT:
        // prefix such as TGA:, so the output format does not depend on gm reading the ending.
        const QString png = tmp.file(QStringLiteral("convert-source.png"));
        EXPECT_TRUE(picture.save(png, "png"));
        QProcess gm;
        gm.start(QStringLiteral("gm"), {QStringLiteral("convert"), png, ext.toUpper() + QLatin1Char(':') + path});
        EXPECT_TRUE(gm.waitForFinished(30000) && gm.exitCode() == 0) << path.toStdString();
        return path;
    }

    cardstore::CardState s;
    capture::PhotoState photos;
    capturetest::ScriptedCaptureHost host;
};
