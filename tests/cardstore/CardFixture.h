#pragma once

#include "carddb/CardBuilder.h"
#include "cardstore/CardLoader.h"
#include "platform/core/ProfileFile.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RecordingReporter.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

// A program directory with cards written by CardBuilder and registered the way
// the designer registers them.
class CardFixture : public ::testing::Test {
protected:
    testsupport::TempHome tmp;
    testsupport::RecordingReporter reporter;

    cardstore::CardEnv env()
    {
        return cardstore::CardEnv{cardstore::CardRegistry(tmp.home()), reporter, platform::RegionalSettings{}, {}};
    }

    platform::ProfileFile registry() { return platform::ProfileFile(tmp.home().cardInfoIni()); }

    // Writes the design to Cards/<name>/card.mdb and registers it with
    // program-relative paths.
    void addCard(const QString& name, const carddb::CardBuilder& design)
    {
        const QString file = tmp.file(QStringLiteral("Cards/%1/card.mdb").arg(name));
        const auto written = design.write(file);
        ASSERT_TRUE(written.ok()) << written.error().toStdString();
        cardstore::CardRegistration reg;
        reg.dbq = QStringLiteral(".\\Cards\\%1\\card.mdb").arg(name);
        reg.photoDirectory = QStringLiteral(".\\Cards\\%1\\").arg(name);
        const auto registered = cardstore::CardRegistry(tmp.home()).RegisterCard(name, reg);
        ASSERT_TRUE(registered.ok()) << registered.error().toStdString();
    }

    // Loads a card; fails the test when it does not load.
    void load(cardstore::CardState& state, const QString& name)
    {
        const auto e = env();
        const auto loaded = cardstore::LoadCard(state, e, name);
        ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString() << " / "
                                 << reporter.texts().join(QStringLiteral(" | ")).toStdString();
    }
};
