/*
 * A gtest fixture that gives each test a temporary home with a recording reporter, plus helpers
 * that save a design under <tmp>/cards, load it back by card name, open the saved card's database
 * and read one table. Each helper checks its step with a non-fatal EXPECT and, on failure, returns
 * an empty value so the test can go on and report more. The usual order is to build a design, save
 * it, then either load it by name or pass the returned SaveOutcome to open and read its rows.
 */
#pragma once

#include "carddb/CardStorage.h"
#include "persistence/DesignStore.h"
#include "tests/designer/DesignSamples.h"
#include "tests/support/RecordingReporter.h"
#include "tests/support/TempHome.h"

#include <QImage>

#include <gtest/gtest.h>

// A program directory to save designs into and load them from.
class DesignFixture : public ::testing::Test {
protected:
    testsupport::TempHome tmp;
    testsupport::RecordingReporter reporter;

    // Every save and load goes through this environment, so all of their messages end up in the
    // reporter.
    persistence::DesignerEnv env() { return {tmp.home(), reporter}; }
    QString cards() const { return tmp.dir() + QStringLiteral("/cards"); }

    QString picture()
    {
        // Writes a 20 by 10 solid blue PNG named logo.png and returns its full path; the tests
        // later expect a file of that name in the card directory.
        const QString path = tmp.file(QStringLiteral("pictures/logo.png"));
        QImage image(20, 10, QImage::Format_RGB32);
        image.fill(Qt::blue);
        image.save(path);
        return path;
    }

    persistence::SaveOutcome save(const editor::DesignModel& model, bool overwrite = false)
    {
        persistence::SaveRequest request;
        request.baseDirectory = cards();
        request.overwrite = overwrite;
        auto saved = persistence::SaveDesign(model, request, env());
        EXPECT_TRUE(saved.ok()) << saved.error().toStdString();
        // On failure the empty outcome has no card directory, so a later open on it fails too.
        return saved.ok() ? saved.value() : persistence::SaveOutcome{};
    }

    editor::DesignModel load(const QString& name, const QString& password = QString())
    {
        // The password callback always answers with the given password, even when it is empty.
        auto loaded = persistence::LoadDesign(name, env(), [password] { return std::optional<QString>(password); });
        EXPECT_TRUE(loaded.ok()) << loaded.error().toStdString();
        return loaded.ok() ? loaded.value() : editor::DesignModel{};
    }

    std::unique_ptr<carddb::CardStorage> open(const persistence::SaveOutcome& saved, carddb::DatabaseKind kind)
    {
        auto storage = carddb::OpenCardStorage(kind, carddb::StorageLocation(kind, saved.cardDirectory));
        EXPECT_TRUE(storage.ok()) << storage.error().toStdString();
        // Returns nullptr when the storage cannot be opened.
        return storage.ok() ? std::move(storage).value() : nullptr;
    }

    std::vector<carddb::StoredRow> rows(carddb::CardStorage& db, const QString& table)
    {
        auto read = db.readRows(table);
        EXPECT_TRUE(read.ok()) << read.error().toStdString();
        return read.ok() ? read.value() : std::vector<carddb::StoredRow>{};
    }
};
