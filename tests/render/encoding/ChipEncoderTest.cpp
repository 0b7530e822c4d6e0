/*
 * Runs the chip encoder launchers against shell scripts placed in a temporary program directory.
 * The tests check the arguments each script receives, how success is reported, and how a missing
 * or unstartable program is reported. The fixture loads a card whose chip settings link four user
 * fields, and each script records its arguments in a file the test then reads back.
 * RunAbsecEncoderAndWait returns the encoder's result directly. RunAbsecEncoder returns a run
 * object that emits finished. RunMifareEncoder only starts its program.
 */
#include "tests/cardstore/CardFixture.h"

#include "carddb/Schema.h"
#include "render/encoding/ChipEncoder.h"
#include "render/encoding/ChipSettings.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <memory>
#include <optional>

using namespace render;

namespace {

} // namespace

// A card with the user fields Name, Template, Id and Group (FIELDINDEX 2 to 5)
// and a chip linked to them, loaded with ReadChipSettings as the chip reader,
// in a program directory that holds stand-in encoders: shell scripts that
// write their arguments, one a line, to a file and end with a chosen status.
class ChipEncoderTest : public CardFixture {
protected:
    cardstore::CardState state;

    void SetUp() override
    {
#ifdef Q_OS_WIN
        // GTEST_SKIP in SetUp also skips the test body on that platform.
        GTEST_SKIP() << "the stand-in encoders are shell scripts";
#endif
        carddb::CardBuilder card;
        card.date(1, 1, 20, 5);
        for (const char* caption : {"Name", "Template", "Id", "Group"})
            card.userField(QString::fromLatin1(caption), 1, 7, 20, 5);
        carddb::ObjectRow chip;
        chip.fieldType = carddb::StoredCode(carddb::FieldType::Chip);
        // The links and lists use the designer's caret-separated text, which ReadChipSettings
        // parses during LoadCard. The DIR value follows its key without a caret. It holds a space
        // and an apostrophe, and must reach the encoder unchanged.
        chip.flashLinks = QStringLiteral("^NAME^2^TEMPLATE^3^ID^4^GROUP^5^DIR/data/chip dir's^ID_SIZE^21^"
                                         "GROUP_SIZE^10^ID_TEXT^07=Visitor;12=Staff^GROUP_TEXT^G12=Guests^");
        card.object(chip);
        ASSERT_NO_FATAL_FAILURE(addCard(QStringLiteral("Chip"), card));
        auto e = env();
        e.readChipSettings = ReadChipSettings;
        ASSERT_TRUE(cardstore::LoadCard(state, e, QStringLiteral("Chip")).ok());
        ASSERT_TRUE(state.chip.present);
        state.currentSerial = 42;
        // values[1] is Name (FIELDINDEX 2). Its quotes, semicolon, dollar sign and wildcard must
        // arrive as one argument, exactly as typed.
        state.fields.values[1] = QStringLiteral("Smith & \"Jones\"; rm -rf $HOME *");
        state.fields.values[2] = QStringLiteral("Gold Card");
        // "visitor" in lower case still translates to "07" through ID_TEXT. "guests" maps to "G12"
        // through GROUP_TEXT.
        state.fields.values[3] = QStringLiteral("visitor");
        state.fields.values[4] = QStringLiteral("guests");
    }

    QString recordFile() const { return tmp.file(QStringLiteral("args.txt")); }

    // An executable script named name in the program directory.
    void writeEncoder(const QString& name, int status, bool executable = true, const char* delay = "0")
    {
        const QString record = recordFile();
        // The script writes to a ".part" file and renames it only at the end, so the record file
        // exists only once complete. awaitRecordedArguments depends on this when it polls for the
        // file.
        const QByteArray script = "#!/bin/sh\n"
                                  "sleep " + QByteArray(delay) + "\n"
                                  ": > '" + record.toUtf8() + ".part'\n"
                                  "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + record.toUtf8() + ".part'; done\n"
                                  "mv '" + record.toUtf8() + ".part' '" + record.toUtf8() + "'\n"
                                  "exit " + QByteArray::number(status) + "\n";
        tmp.write(name, script);
        // Without ExeOwner the file exists but cannot be started; the lookup test reports this
        // case separately.
        QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
        if (executable)
            permissions |= QFile::ExeOwner;
        QFile::setPermissions(tmp.file(name), permissions);
    }

    QStringList recordedArguments() const
    {
        QFile f(recordFile());
        // A missing record yields a one-item list that can never match real arguments, so the
        // comparison fails with a readable difference.
        if (!f.open(QIODevice::ReadOnly))
            return {QStringLiteral("<no record>")};
        QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        // printf ends every argument with a newline. Splitting therefore leaves one empty item
        // after the last argument, and that item is dropped.
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

    // The record file of a program that is not waited for.
    QStringList awaitRecordedArguments()
    {
        // Polls every 20 ms for up to 30 seconds.
        QDeadlineTimer deadline(30000);
        while (!QFile::exists(recordFile()) && !deadline.hasExpired())
            QThread::msleep(20);
        return recordedArguments();
    }

    static QStringList ExpectedAbsecArguments()
    {
        // Group "guests" becomes "G12", then "0012" once its first character is dropped and zeros
        // pad it to four. The last item is the number passed to the launcher.
        return {
            QStringLiteral("[Smith & \"Jones\"; rm -rf $HOME *]"),   // link 1: Name, as typed
            QStringLiteral("[Gold Card]"),                            // link 3: Template
            QStringLiteral("[07]"),                                   // link 4: Id through list A
            QStringLiteral("[0012]"),                                 // link 2: Group through list B, fitted
            QStringLiteral("[/data/chip dir's]"),
            QStringLiteral("[4242]"),
        };
    }
};

TEST_F(ChipEncoderTest, AbsecReceivesEachItemAsOneArgument)
{
    writeEncoder(QStringLiteral("Absec"), 0);
    const auto done = RunAbsecEncoderAndWait(state.chip, state, cardstore::CardRegistry(tmp.home()), 4242);
    ASSERT_TRUE(done.ok()) << done.error().toStdString();
    EXPECT_TRUE(done.value());
    EXPECT_EQ(recordedArguments(), ExpectedAbsecArguments());
}

TEST_F(ChipEncoderTest, AbsecReplyArrivesAsFinishedSignal)
{
    // Status 3 must give finished(false) and status 0 finished(true). The record file is removed
    // first, so each pass reads only its own run's arguments.
    for (int status : {3, 0}) {
        SCOPED_TRACE(status);
        QFile::remove(recordFile());
        writeEncoder(QStringLiteral("Absec"), status);
        auto run = RunAbsecEncoder(state.chip, state, cardstore::CardRegistry(tmp.home()), 4242);
        ASSERT_TRUE(run.ok()) << run.error().toStdString();
        std::optional<bool> reply;
        QEventLoop loop;
        QObject::connect(run.value().get(), &AbsecEncoderRun::finished, &loop, [&](bool done) {
            reply = done;
            loop.quit();
        });
        // If finished never arrives, the 30-second timer ends the loop and reply stays empty for
        // the assertion to report. The loop is entered only while the process still runs.
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        if (run.value()->running())
            loop.exec();
        ASSERT_TRUE(reply.has_value()) << "no reply";
        EXPECT_EQ(*reply, status == 0);
        EXPECT_EQ(recordedArguments(), ExpectedAbsecArguments());
    }
    writeEncoder(QStringLiteral("Absec"), 3);
    const auto failed = RunAbsecEncoderAndWait(state.chip, state, cardstore::CardRegistry(tmp.home()), 4242);
    ASSERT_TRUE(failed.ok());
    EXPECT_FALSE(failed.value());
}

TEST_F(ChipEncoderTest, AbsecIsFoundWithoutRegardToCaseAndMissingOneIsReported)
{
    const cardstore::CardRegistry registry(tmp.home());
    // No script exists yet, so the launcher must refuse with the error text checked below.
    const auto missing = RunAbsecEncoder(state.chip, state, registry, 1);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), QStringLiteral("Cannot located Absec chip encoding program (Absec.exe)"));

    writeEncoder(QStringLiteral("ABSEC"), 0, false);   // present but cannot be started
    const auto unstartable = RunAbsecEncoder(state.chip, state, registry, 1);
    ASSERT_FALSE(unstartable.ok());
    EXPECT_EQ(unstartable.error(), AbsecMissingText());

    writeEncoder(QStringLiteral("ABSEC"), 0);
    const auto done = RunAbsecEncoderAndWait(state.chip, state, registry, 1);
    ASSERT_TRUE(done.ok()) << done.error().toStdString();
    EXPECT_TRUE(done.value());
}

// Without chip settings every link is 0: each item is the card date.
TEST_F(ChipEncoderTest, UnlinkedChipPassesTheCardDate)
{
    // The group item still goes through the four-character fitting. "Jan 05 2001" loses its first
    // character and, being longer than four, gets no padding, giving "an 05 2001". The empty
    // directory gives "[]", and -7 is passed through as the last item.
    state.chip = cardstore::ChipState{};
    state.fields.values[0] = QStringLiteral("Jan 05 2001");
    EXPECT_EQ(AbsecArguments(state.chip, state, -7),
              (QStringList{QStringLiteral("[Jan 05 2001]"), QStringLiteral("[Jan 05 2001]"),
                           QStringLiteral("[Jan 05 2001]"), QStringLiteral("[an 05 2001]"), QStringLiteral("[]"),
                           QStringLiteral("[-7]")}));
}

// An encoder writing a chip is never cut short by the caller giving up on it.
TEST_F(ChipEncoderTest, DroppingARunLeavesTheEncoderRunning)
{
    // The script sleeps half a second, so it is still running when the run object is destroyed at
    // the end of the inner block.
    writeEncoder(QStringLiteral("Absec"), 0, true, "0.5");
    {
        auto run = RunAbsecEncoder(state.chip, state, cardstore::CardRegistry(tmp.home()), 4242);
        ASSERT_TRUE(run.ok()) << run.error().toStdString();
        ASSERT_TRUE(run.value()->running());
    }
    EXPECT_EQ(awaitRecordedArguments(), ExpectedAbsecArguments());
}

TEST_F(ChipEncoderTest, MifareGetsTheSerialAndIsNotWaitedFor)
{
    const cardstore::CardRegistry registry(tmp.home());
    // Without a script named mifare the launcher reports failure.
    EXPECT_FALSE(RunMifareEncoder(state.currentSerial, registry).ok());

    // Exit status 3 goes unseen: the launch succeeds because the program is not waited for. Its
    // only argument is the serial in plain digits.
    writeEncoder(QStringLiteral("mifare"), 3);
    state.currentSerial = 1234;
    const auto started = RunMifareEncoder(state.currentSerial, registry);
    ASSERT_TRUE(started.ok()) << started.error().toStdString();
    EXPECT_EQ(awaitRecordedArguments(), QStringList{QStringLiteral("1234")});
}
