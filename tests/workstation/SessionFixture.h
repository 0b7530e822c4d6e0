/*
 * Shared workstation fixture. Each test gets a temporary program home, a reporter that records
 * messages, a capture host that declines every camera and picture file, and a session built over
 * all three. Helpers write and read the program ini under Ini/ and register extra cards built on
 * the fly, each with a label, a Name field and photos.
 */
#pragma once

#include "capture/CaptureHost.h"
#include "carddb/CardBuilder.h"
#include "cardstore/CardRegistry.h"
#include "tests/support/RecordingReporter.h"
#include "tests/support/TempHome.h"
#include "workstation/WorkstationSession.h"

#include <gtest/gtest.h>

#include <memory>

namespace testsupport {

// Camera choices answered with "No Camera"; no picture file.
class NoCameraHost : public capture::CaptureHost {
public:
    std::optional<int> chooseCamera(const capture::CameraList&) override { return -1; }
    std::optional<std::pair<int, int>> chooseCameras(const capture::CameraList&, const capture::CameraList&) override
    {
        return std::make_pair(-1, -1);
    }
    // nullopt means no picture file is offered.
    std::optional<QString> choosePictureFile(const QString&) override { return std::nullopt; }
};

// A fresh program directory and a session over it.
class SessionFixture : public ::testing::Test {
protected:
    TempHome tmp;
    RecordingReporter reporter;
    NoCameraHost host;
    // This member is initialised after tmp, reporter and host, which are declared above it and so
    // already exist.
    std::unique_ptr<workstation::WorkstationSession> session =
        std::make_unique<workstation::WorkstationSession>(tmp.home(), reporter, host);

    void writeProgramIni(const QByteArray& text) const { tmp.write(QStringLiteral("Ini/Velkarion.ini"), text); }
    QByteArray programIni() const { return tmp.read(QStringLiteral("Ini/Velkarion.ini")); }

    // Registers a card with a label, a "Name" field and photos.
    void addCard(const QString& name, int photos = 1) const
    {
        carddb::CardBuilder design;
        design.label(name, 5, 5, 40, 6);
        design.userField(QStringLiteral("Name"), 5, 20, 40, 6);
        // Photos are lettered a, b and so on, 10 units apart; only the first is called Photo.
        for (int p = 0; p < photos; ++p)
            design.photo(QChar(u'a' + p), p == 0 ? QStringLiteral("Photo") : QStringLiteral("Second photo"),
                         50 + 10 * p, 5, 25, 30);
        const QString file = tmp.file(QStringLiteral("Cards/%1/card.mdb").arg(name));
        // ASSERT in a void helper returns only from the helper, so the caller keeps running after
        // a failure.
        ASSERT_TRUE(design.write(file).ok());
        cardstore::CardRegistration reg;
        reg.dbq = QStringLiteral(".\\Cards\\%1\\card.mdb").arg(name);
        reg.photoDirectory = QStringLiteral(".\\Cards\\%1\\").arg(name);
        ASSERT_TRUE(cardstore::CardRegistry(tmp.home()).RegisterCard(name, reg).ok());
    }
};

} // namespace testsupport
