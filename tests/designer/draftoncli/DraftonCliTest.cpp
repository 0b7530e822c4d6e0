/*
 * Tests the drafton command line end to end. The fixture runs RunDraftonCli in-process against a
 * temporary home and captures its streams. It runs the production CLI through velkarion, writes
 * design JSON files, and reads rows straight from a card's Access 97 database. The tests cover a
 * saved design rendered with a decodable barcode, an export and save-json round trip compared
 * table by table, the refusal and usage messages, and password rules for overwriting a protected
 * card.
 */
#include "draftoncli/DraftonCli.h"
#include "persistence/DesignJson.h"
#include "tests/cli/CliRun.h"
#include "tests/designer/DesignSamples.h"

#include "carddb/CardStorage.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace editor;
using testsupport::CliRun;

namespace {

class DraftonCli : public ::testing::Test {
protected:
    testsupport::TempHome tmp;

    CliRun drafton(QStringList args)
    {
        QString out, err;
        QTextStream o(&out), e(&err);
        // Prepending the directory and then "--home" leaves the arguments starting with "--home
        // <dir>".
        args.prepend(tmp.dir());
        args.prepend(QStringLiteral("--home"));
        const int status = draftoncli::RunDraftonCli(args, tmp.dir(), o, e);
        // The streams buffer, so they are flushed before out and err are read.
        o.flush();
        e.flush();
        return {status, out, err};
    }

    CliRun velkarion(const QStringList& args) { return testsupport::Cli(tmp, args); }

    QString writeJson(const DesignModel& model, const QString& name = QStringLiteral("design.json"))
    {
        tmp.write(name, QJsonDocument(persistence::DesignToJson(model)).toJson());
        return tmp.file(name);
    }

    // A user field "Name" feeding a Code 128 barcode, and a label.
    static DesignModel BadgeDesign()
    {
        DesignModel m;
        auto name = designsamples::Add<UserProps>(m, ObjectKind::User, {40, 40}, [](UserProps& u, DesignObject&) {
            u.name = QStringLiteral("Name");
        });
        designsamples::Add<LabelProps>(m, ObjectKind::Label, {40, 90}, [](LabelProps& l, DesignObject&) {
            l.text = QStringLiteral("ACME");
        });
        // The barcode is created directly with its own larger rectangle rather than Add's fixed 80
        // × 40.
        auto code = m.createObject({ObjectKind::Barcode, {60, 200}, {560, 340}}).value();
        DesignObject b = *m.object(code);
        auto& p = b.as<BarcodeProps>();
        p.symbology = 9;
        p.linkType = QStringLiteral("user");
        p.linkName = QStringLiteral("Name");
        p.linkIndex = name.index;
        // Both check digits are off, and the render test expects the decoded barcode to equal the
        // field text exactly.
        p.checkDigit1 = p.checkDigit2 = false;
        (void)m.changeObject(b);
        return m;
    }

    std::vector<carddb::StoredRow> rows(const QString& card, const QString& table)
    {
        // Cards are looked up at cards/<card>/card.mdb under the temporary home.
        auto db = carddb::OpenCardStorage(carddb::DatabaseKind::Access97, QDir(tmp.dir()).filePath("cards/" + card + "/card.mdb"));
        EXPECT_TRUE(db.ok()) << db.error().toStdString();
        // On failure an empty list is returned, so callers' size checks fail instead of indexing
        // missing rows.
        if (!db.ok())
            return {};
        auto read = db.value()->readRows(table);
        return read.ok() ? read.value() : std::vector<carddb::StoredRow>{};
    }
};

// Decodes a PNG with zbarimg and returns one string per decoded symbol, with empty lines dropped.
QStringList Decode(const QString& png)
{
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), png});
    // After 60 s without finishing, a marker string is returned, so the comparison fails with a
    // readable value.
    if (!zbar.waitForFinished(60000))
        return {QStringLiteral("<zbarimg did not finish>")};
    return QString::fromUtf8(zbar.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

// A design saved by drafton-cli is a card the production program loads,
// fills, draws and whose barcode a reader decodes.
TEST_F(DraftonCli, ASavedDesignIsACardTheProductionProgramUses)
{
    // The test needs zbarimg on the PATH and stops at once without it.
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty());
    const auto saved = drafton({"save-json", writeJson(BadgeDesign()), "--name", "Staff", "--kind", "Access97"});
    ASSERT_EQ(saved.status, 0) << saved.err.toStdString();

    // The card must load in the production program, give non-empty JSON, and mention the Name
    // field.
    const auto card = velkarion({"card", "Staff", "--json"});
    ASSERT_EQ(card.status, 0) << card.err.toStdString();
    const QJsonObject json = QJsonDocument::fromJson(card.out.toUtf8()).object();
    EXPECT_FALSE(json.isEmpty()) << card.out.toStdString();
    EXPECT_TRUE(card.out.contains(QStringLiteral("Name"))) << card.out.toStdString();

    const auto record = velkarion({"save", "Staff", "--serial", "42", "--set", "Name=Card-0042"});
    ASSERT_EQ(record.status, 0) << record.err.toStdString();
    const QString png = tmp.file(QStringLiteral("out/staff.png"));
    const auto render = velkarion({"render", "Staff", "--serial", "42", "--out", png});
    ASSERT_EQ(render.status, 0) << render.err.toStdString();
    // The rendered barcode must decode to exactly the value saved into Name.
    EXPECT_EQ(Decode(png), QStringList{"Card-0042"});
}

TEST_F(DraftonCli, ExportThenSaveJsonGivesTheSameCardDatabase)
{
    QJsonObject json = persistence::DesignToJson(designsamples::RichDesign(tmp.file(QStringLiteral("none.png"))));
    QJsonObject header = json["header"].toObject();
    header["password"] = QStringLiteral("Secret");   // a new password is given in clear, never written back
    json["header"] = header;
    tmp.write(QStringLiteral("design.json"), QJsonDocument(json).toJson());
    ASSERT_EQ(drafton({"save-json", tmp.file("design.json"), "--name", "Staff", "--kind", "Access97"}).status, 0);

    const QString exported = tmp.file(QStringLiteral("staff.json"));
    // Exporting a protected card without a password fails with status 1.
    const auto refused = drafton({"export", "Staff", exported});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err.trimmed(), QStringLiteral("Password Invalid"));
    // "SECRET" opens a card saved with "Secret", so the password check ignores case, as "secret"
    // does for the copy below.
    ASSERT_EQ(drafton({"export", "Staff", exported, "--password", "SECRET"}).status, 0);
    // The exported JSON must not hold the clear-text password.
    EXPECT_FALSE(QFile(exported).open(QIODevice::ReadOnly) && QFile(exported).readAll().contains("Secret"));
    const auto copy = drafton({"save-json", exported, "--name", "Copy", "--kind", "Access97"});
    ASSERT_EQ(copy.status, 0) << copy.err.toStdString();

    // The two cards' databases are compared row by row and cell by cell. Row order must match.
    for (const QString table : {"OBJECTS", "CARDSIZE", "CTRL"}) {
        const auto a = rows("Staff", table), b = rows("Copy", table);
        ASSERT_EQ(a.size(), b.size()) << table.toStdString();
        for (size_t i = 0; i < a.size(); ++i)
            for (const auto& [column, value] : a[i].cells()) {
                // These CTRL columns are skipped, so the two cards may differ there.
                if (table == QLatin1String("CTRL")
                    && QStringList{"TITLE", "DBDIR", "VERNUM"}.contains(column, Qt::CaseInsensitive))
                    continue;
                EXPECT_EQ(b[i].value(column), value) << table.toStdString() << " " << column.toStdString();
            }
    }
    // The copy keeps the password.
    EXPECT_EQ(drafton({"show", "Copy"}).status, 1);
    EXPECT_EQ(drafton({"show", "Copy", "--password", "secret"}).status, 0);
}

TEST_F(DraftonCli, RefusalsAndUsage)
{
    const QString json = writeJson(BadgeDesign());
    struct Case {
        QStringList args;
        int status;
        const char* message;   // start of standard error
    };
    // Each message is compared only as the start of standard error. Status 2 marks usage errors,
    // and 1 a refusal.
    const Case cases[] = {
        {{"save-json", json, "--name", "1st Card", "--kind", "Access97"}, 1, "Description must be begin with a letter"},
        {{"save-json", json, "--name", "Staff/Card", "--kind", "Access97"}, 1, "Description must only contain"},
        {{"save-json", json, "--name", QString(33, 'a'), "--kind", "Access97"}, 1, "Description must be between 1 and 32 characters"},
        {{"save-json", json, "--name", "Staff", "--kind", "Access 97"}, 1, "Unknown database format"},
        {{"save-json", json, "--name", "Staff"}, 2, "usage"},
        {{"export", "Nobody", tmp.file("x.json")}, 1, "Unable to load card."},
        {{"show"}, 2, "usage"},
        {{"frobnicate"}, 2, "usage"},
    };
    for (const auto& c : cases) {
        const auto run = drafton(c.args);
        EXPECT_EQ(run.status, c.status) << c.args.join(' ').toStdString();
        EXPECT_TRUE(run.err.startsWith(QString::fromLatin1(c.message))) << run.err.toStdString();
    }
    ASSERT_EQ(drafton({"save-json", json, "--name", "Staff", "--kind", "Access97"}).status, 0);
    // Saving over an existing card without --overwrite is refused.
    const auto again = drafton({"save-json", json, "--name", "Staff", "--kind", "Access97"});
    EXPECT_EQ(again.status, 1);
    const auto replaced = drafton({"save-json", json, "--name", "Staff", "--kind", "Access97", "--overwrite"});
    EXPECT_EQ(replaced.status, 0);
    // With --overwrite the question is still printed to standard error, but the save goes on.
    EXPECT_EQ(replaced.err, QStringLiteral("Filename exists, do you want to overwrite ?\n"));
    // Leaving Access 97 is said before the card is replaced.
    const auto leaving = drafton({"save-json", json, "--name", "Staff", "--kind", "Dbase", "--overwrite"});
    EXPECT_EQ(leaving.status, 0);
    EXPECT_TRUE(leaving.err.startsWith(QStringLiteral("Existing data may be truncated"))) << leaving.err.toStdString();

    DesignModel multi = BadgeDesign();
    // The User object at index 2 of the badge design is turned multi-line.
    DesignObject field = *multi.object(ObjectKind::User, 2);
    field.as<UserProps>().multiLine = true;
    ASSERT_TRUE(multi.changeObject(field).ok());
    const auto wrongKind = drafton({"save-json", writeJson(multi, "multi.json"), "--name", "Multi", "--kind", "Access95"});
    // Multi-line objects are refused for the Access95 kind.
    EXPECT_EQ(wrongKind.err.trimmed(), QStringLiteral("A design with multi-line objects must be saved in Access 97 format."));
}

// Replacing a protected card needs its password, also from a design that
// brings a new one; a refusal leaves the card as it was.
TEST_F(DraftonCli, OverwritingAProtectedCardNeedsItsPassword)
{
    QJsonObject withPassword = persistence::DesignToJson(BadgeDesign());
    QJsonObject header = withPassword["header"].toObject();
    header["password"] = QStringLiteral("Secret");
    withPassword["header"] = header;
    tmp.write(QStringLiteral("design.json"), QJsonDocument(withPassword).toJson());
    const QString json = tmp.file(QStringLiteral("design.json"));
    ASSERT_EQ(drafton({"save-json", json, "--name", "Staff", "--kind", "Access97"}).status, 0);
    // VERNUM in the first CTRL row is used to tell whether the stored card was replaced.
    const auto version = [this] { return rows("Staff", "CTRL").front().number("VERNUM"); };
    // The card is tried once with no password and once with a wrong one. Each must print both
    // lines and leave VERNUM at 1.
    for (const QStringList& password : {QStringList{}, QStringList{"--password", "wrong"}}) {
        const auto refused = drafton(QStringList{"save-json", json, "--name", "Staff", "--kind", "Access97", "--overwrite"}
                                     + password);
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.err, QStringLiteral("Filename exists, do you want to overwrite ?\n"
                                              "Unable to overwrite, password not valid\n"));
        EXPECT_EQ(version(), 1);
    }
    // The replacement comes from a design with no password, yet the card afterwards still asks for
    // one.
    const auto replaced = drafton({"save-json", writeJson(BadgeDesign(), "plain.json"), "--name", "Staff", "--kind",
                                   "Access97", "--overwrite", "--password", "SECRET"});
    ASSERT_EQ(replaced.status, 0) << replaced.err.toStdString();
    // A successful overwrite raises VERNUM from 1 to 2.
    EXPECT_EQ(version(), 2);
    EXPECT_EQ(drafton({"show", "Staff"}).status, 1);   // it kept its password
    EXPECT_EQ(drafton({"show", "Staff", "--password", "secret"}).status, 0);
}
