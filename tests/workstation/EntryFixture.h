/*
 * Test fixture for the data entry screen. SetUp builds a one-card design with CardBuilder, writes
 * it into a temporary home and registers it as "Staff". It then writes the program ini, which
 * names that card as the last database and sets the F3 macros, starts a WorkstationSession and
 * opens an advanced EntryPresenter on it. FileCameraHost and PdfPrinters answer the photo-source
 * and printer questions, and tests steer them through their public fields. Derived fixtures must
 * set chipCard and chipSettings in their constructor, because SetUp reads them while building the
 * design.
 */
#pragma once

#include "capture/CaptureHost.h"
#include "capture/PhotoSource.h"
#include "carddb/CardBuilder.h"
#include "carddb/Schema.h"
#include "cardstore/CardRegistry.h"
#include "cardstore/RecordStore.h"
#include "printing/CardPrinting.h"
#include "printing/QtPrintDevice.h"
#include "tests/support/RecordingReporter.h"
#include "tests/support/TempHome.h"
#include "workstation/EntryPresenter.h"
#include "workstation/WorkstationSession.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace entrytest {

// The file source (or the kind chosen) for every photo; picture files handed
// out in order.
class FileCameraHost : public capture::CaptureHost {
public:
    // Consumed front first by choosePictureFile; once empty, every further request gets nullopt,
    // as if no file were chosen.
    std::deque<QString> files;
    int kind = capture::SourceKind::File;
    // Returns kind for every camera list, so a test that changes kind before reopening photo
    // sources decides the source.
    std::optional<int> chooseCamera(const capture::CameraList&) override { return kind; }
    // The two-list choice ignores kind and always picks the file source for both lists.
    std::optional<std::pair<int, int>> chooseCameras(const capture::CameraList&, const capture::CameraList&) override
    {
        return std::make_pair(capture::SourceKind::File, capture::SourceKind::File);
    }
    std::optional<QString> choosePictureFile(const QString&) override
    {
        if (files.empty())
            return std::nullopt;
        QString next = files.front();
        files.pop_front();
        return next;
    }
};

// The printer choice answered with a PDF file.
class PdfPrinters : public printing::PrinterSelector {
public:
    QString path;
    // Counts every call, including those that return no device, so a test can prove a command
    // stopped before reaching the printer.
    int asked = 0;
    std::unique_ptr<printing::PrintDevice> choosePrinter() override
    {
        ++asked;
        // An empty path gives no device, so printing has nowhere to go.
        if (path.isEmpty())
            return nullptr;
        auto device = printing::QtPrintDevice::Open({printing::PrinterChoice::Kind::PdfFile, path});
        // A failed Open also yields nullptr, so callers cannot tell it from no printer chosen.
        return device ? std::move(device.value()) : nullptr;
    }
};

// The card "Staff": the date, "Name" (a key field), "Code" feeding a Code 128
// barcode, a multi-line "Address" and one photo; loaded in a started session.
class EntryFixture : public ::testing::Test {
protected:
    testsupport::TempHome tmp;
    testsupport::RecordingReporter reporter;
    FileCameraHost host;
    PdfPrinters printers;
    std::unique_ptr<workstation::WorkstationSession> session;
    std::unique_ptr<workstation::EntryPresenter> entry;

    void SetUp() override
    {
        carddb::CardBuilder design;
        design.cardSize(85.6, 54);
        design.date(5, 45, 30, 5);
        // Only Name is a key field, so save and print refuse the card while Name is empty; Name,
        // Code and Address become slots 1, 2 and 3.
        design.userField(QStringLiteral("Name"), 5, 5, 40, 6).keyField = true;
        design.userField(QStringLiteral("Code"), 5, 12, 40, 6);
        // The MultiLine flag is what makes nextField insert a line break in Address instead of
        // moving on.
        design.userField(QStringLiteral("Address"), 5, 19, 40, 12).flag = carddb::StoredCode(carddb::ObjectFlag::MultiLine);
        design.photo(QLatin1Char('a'), QStringLiteral("Photo"), 55, 5, 25, 30);
        design.barcode(9, 3, 5, 32, 45, 12);
        // chipCard is read here, so a fixture that wants the chip object must set it before SetUp
        // runs, that is, in its constructor.
        if (chipCard) {
            carddb::ObjectRow chip;
            chip.fieldType = carddb::StoredCode(carddb::FieldType::Chip);
            chip.visible = true;
            chip.flashLinks = chipSettings;
            design.object(chip);
        }
        addCard(design);
        // LastDB makes the session load the Staff card at startup; the FunctionKey entries are the
        // macros the function-key test expects.
        tmp.write(QStringLiteral("Ini/Velkarion.ini"), "[General]\nLastDB=Staff\n[FunctionKey]\nF3=Plain\n"
                                                      "ShiftF3=Shifted\nCtrlF3=Controlled\n");
        session = std::make_unique<workstation::WorkstationSession>(tmp.home(), reporter, host);
        // On failure the reporter's collected texts are joined into the assertion output to show
        // why startup was refused.
        ASSERT_TRUE(session->loadStartupState()) << reporter.texts().join(u'|').toStdString();
        session->endStartup();
        open(workstation::EntryScreen::Advanced);
    }

    void addCard(const carddb::CardBuilder& design) const
    {
        ASSERT_TRUE(design.write(tmp.file(QStringLiteral("Cards/Staff/card.mdb"))).ok());
        cardstore::CardRegistration reg;
        // The registration uses relative paths into the same Cards/Staff folder the design was
        // written to.
        reg.dbq = QStringLiteral(".\\Cards\\Staff\\card.mdb");
        reg.photoDirectory = QStringLiteral(".\\Cards\\Staff\\");
        ASSERT_TRUE(cardstore::CardRegistry(tmp.home()).RegisterCard(QStringLiteral("Staff"), reg).ok());
    }

    void open(workstation::EntryScreen screen)
    {
        // The old presenter is destroyed before the new one is built, so two presenters never hold
        // the session together.
        entry.reset();
        entry = std::make_unique<workstation::EntryPresenter>(
            *session, workstation::EntryServices{reporter, &printers, nullptr, {}, {}}, screen);
    }

    // Types the texts into slots 1, 2, 3.
    void type(const QString& name, const QString& code = QStringLiteral("C-1"), const QString& address = {})
    {
        entry->setFieldText(1, name);
        entry->setFieldText(2, code);
        entry->setFieldText(3, address);
    }

    // Gives nullopt both when the lookup reports an error and when no record has that serial.
    std::optional<cardstore::RecordRow> record(long long serial)
    {
        auto row = session->card().records->FindRecord(serial);
        return row ? row.value() : std::nullopt;
    }

    // Set by derived fixtures' constructors before SetUp; left false, the card has no chip object.
    bool chipCard = false;
    QString chipSettings;   // the chip object's settings text
};

} // namespace entrytest
