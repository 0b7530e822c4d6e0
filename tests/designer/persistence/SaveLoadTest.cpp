/*
 * Save and load tests for designs. The sample design is saved in eleven database kinds, loaded
 * back object by object and saved again; both saves must give equal OBJECTS rows. For Access97,
 * the test checks the exact OBJECTS, CTRL and CONTENTS contents and the profile entries. Further
 * tests cover the date field and double-sided rule, the fallback of a barcode on a missing field,
 * the JSON form, and the copying of multi-graphic pictures.
 */
#include "persistence/DesignJson.h"
#include "tests/designer/persistence/DesignFixture.h"

#include "carddb/CardFormat.h"
#include "platform/core/ProfileFile.h"

#include <QDir>
#include <QJsonArray>
#include <QFile>

using namespace editor;
using carddb::DatabaseKind;

namespace {

// Fixture run once for each DatabaseKind listed in INSTANTIATE_TEST_SUITE_P.
class EveryKind : public DesignFixture, public ::testing::WithParamInterface<DatabaseKind> {};

} // namespace

// Saved and loaded again, a design is the same object by object, links
// included, in every kind; saving what was loaded gives the same rows.
TEST_P(EveryKind, DesignsComeBackObjectByObject)
{
    const auto kind = GetParam();
    DesignModel design = designsamples::RichDesign(picture());
    // A design picks its database through header.kind, set to the kind's name.
    design.header.kind = carddb::KindInfo(kind).name;
    const auto saved = save(design);
    // The picture is copied into the card directory, and no .saving directory is left behind after
    // the save.
    EXPECT_TRUE(QFile::exists(saved.cardDirectory + QStringLiteral("/logo.png")));
    EXPECT_FALSE(QDir(saved.cardDirectory + QStringLiteral("/.saving")).exists());

    // The sample design from RichDesign is registered under the card name "Staff".
    const DesignModel loaded = load(QStringLiteral("Staff"));
    const auto before = designsamples::Objects(design), after = designsamples::Objects(loaded);
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(before[i], after[i]) << "object " << i << ": " << KindString(before[i].kind).toStdString();
    EXPECT_EQ(loaded.header.chip, design.header.chip);
    EXPECT_EQ(loaded.header.dateFormat, DateStyle::Short);
    EXPECT_EQ(loaded.header.kind, carddb::KindInfo(kind).name);
    // The first save gives version 1; the overwrite below raises it to 2.
    EXPECT_EQ(loaded.header.version, 1);
    EXPECT_EQ(loaded.header.cardDetails, QStringLiteral("Staff passes"));

    // The rows are copied out before the resave, so they still hold the first save's values
    // afterwards.
    const auto first = rows(*open(saved, kind), QStringLiteral("OBJECTS"));
    const auto again = save(loaded, true);
    EXPECT_EQ(again.version, 2);
    const auto second = rows(*open(again, kind), QStringLiteral("OBJECTS"));
    ASSERT_EQ(first.size(), second.size());
    // Only the columns of the first save's rows are compared, so extra columns in the second are
    // not checked.
    for (size_t i = 0; i < first.size(); ++i)
        for (const auto& [column, value] : first[i].cells())
            EXPECT_EQ(second[i].value(column), value) << "row " << i << " " << column.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Kinds, EveryKind,
                         ::testing::Values(DatabaseKind::Access11, DatabaseKind::Access20, DatabaseKind::Access95,
                                           DatabaseKind::Access97, DatabaseKind::Dbase, DatabaseKind::DbaseIV,
                                           DatabaseKind::DbaseV, DatabaseKind::Paradox, DatabaseKind::Foxpro2,
                                           DatabaseKind::Foxpro25, DatabaseKind::Foxpro26),
                         [](const auto& info) { return QString(carddb::KindInfo(info.param).name).remove('.').toStdString(); });

TEST_F(DesignFixture, TheRowsTheProductionProgramReads)
{
    DesignModel design = designsamples::RichDesign(picture());
    design.header.kind = QStringLiteral("Access97");
    const auto saved = save(design);
    auto db = open(saved, DatabaseKind::Access97);
    const auto objects = rows(*db, QStringLiteral("OBJECTS"));
    // find returns the row at the nth place (counting from 0) among rows whose DESC equals desc.
    // The && means nth counts down only on matching rows, so find("barcode", 1) skips the first
    // barcode row. If there is no such row, it adds a failure and returns an empty row.
    auto find = [&](const QString& desc, int nth = 0) {
        for (const auto& r : objects)
            if (r.text("DESC") == desc && nth-- == 0)
                return r;
        ADD_FAILURE() << "no row " << desc.toStdString();
        return carddb::StoredRow{};
    };
    // ZORDER numbers the rows 1, 2, 3 and so on, in the order they are read.
    for (size_t i = 0; i < objects.size(); ++i)
        EXPECT_EQ(objects[i].number("ZORDER"), double(i + 1));
    // The first row is the date field, saved as a user field named "userInfo" with FIELDTYPE 8.
    const auto date = objects.front();
    EXPECT_EQ(date.text("NAME"), QStringLiteral("userInfo"));
    EXPECT_EQ(date.number("FIELDTYPE"), 8);
    EXPECT_EQ(date.text("CONTENT"), QStringLiteral("Date"));
    // The fourth userinfo row has FIELDTYPE 128, and its FIELDINDEX points at another field.
    EXPECT_EQ(find("userinfo", 3).number("FIELDTYPE"), 128);
    EXPECT_EQ(find("userinfo", 3).number("FIELDINDEX"), 2);   // the field it repeats
    EXPECT_EQ(find("barcode", 0).number("BARINDEX"), 2);
    EXPECT_EQ(find("barcode", 0).number("FLAG"), 6);
    EXPECT_EQ(find("barcode", 1).text("CONTENT"), QStringLiteral("B:u2,s5,x0"));
    EXPECT_EQ(find("barcode", 1).number("FLAG"), 16);
    EXPECT_EQ(find("barcode", 2).number("BARINDEX"), 1);
    EXPECT_EQ(find("datespec").number("BARINDEX"), 3);
    EXPECT_EQ(find("datespec").text("DATEINC"), QStringLiteral("1,2,3"));
    EXPECT_EQ(find("stripe").text("CONTENT"), QStringLiteral("H:T1,U2,S1,X0,T2,L1,E1,s4,T3,X0,X0,X0"));
    EXPECT_EQ(find("chip").text("FLASHLINKS"),
              QStringLiteral("^NAME^3^TEMPLATE^3^ID^2^GROUP^1^DIRchips^ID_SIZE^4^GROUP_SIZE^1^ID_TEXT^ID-1^GROUP_TEXT^G^"));
    // Only the first 22 characters are compared: three quoted values, each followed by a comma.
    EXPECT_EQ(find("oval").text("FLASHLINKS").left(22), QStringLiteral("\"255\",\"Sales\",\"65280\","));
    // The picture is stored by file name with a leading backslash, relative to the card directory.
    EXPECT_EQ(find("graphic").text("CONTENT"), QStringLiteral("\\logo.png"));
    EXPECT_EQ(find("serial").text("CONTENT"), QStringLiteral("6"));
    EXPECT_EQ(find("serial").number("FLAG"), 8);
    EXPECT_EQ(find("label").text("PHOTOLINK"), QStringLiteral(" "));   // blank-filled

    const auto ctrl = rows(*db, QStringLiteral("CTRL")).front();
    EXPECT_TRUE(ctrl.boolean("Doubleside"));
    EXPECT_EQ(ctrl.text("ID"), carddb::DesignerFormatId(DatabaseKind::Access97));
    EXPECT_EQ(ctrl.text("DBFORMAT"), QStringLiteral("Access97"));
    // The card password is stored as an Argon2id hash string, not as text.
    EXPECT_TRUE(ctrl.text("CARDPWORD").startsWith(QStringLiteral("$argon2id$")));
    EXPECT_TRUE(ctrl.text("DATEFORMAT").startsWith(QLatin1Char('s')));
    const auto contents = db->tableDef(QStringLiteral("CONTENTS"));
    ASSERT_TRUE(contents.ok());
    QStringList columns;
    for (const auto& c : contents->columns)
        columns << c.name.toUpper();
    // Names are upper-cased before the compare, so it does not depend on the case the storage
    // reports.
    EXPECT_EQ(columns, (QStringList{"QVX_SERIAL", "USERINFO1", "USERINFO2", "USERINFO3", "USERINFO4", "QVX_MODTM", "QVX_FLAGS"}));

    platform::ProfileFile registry(tmp.home().cardInfoIni());
    EXPECT_EQ(registry.readString("cards", "card1"), QStringLiteral("Staff"));
    EXPECT_EQ(registry.readString("Staff.info", "Driver"), QStringLiteral("Access97"));
    EXPECT_EQ(registry.readString("Staff.info", "Import"), QStringLiteral("False"));
    // fromNativeSeparators turns backslashes into slashes so the path can be compared with
    // cardDirectory.
    EXPECT_EQ(QDir::fromNativeSeparators(registry.readString("Staff.info", "PhotoDirectory")), saved.cardDirectory);
}

TEST_F(DesignFixture, OnlyTheDateFieldAndTheDoubleSidedRule)
{
    DesignModel design;
    design.header.cardName = QStringLiteral("Plain");
    // The user field is moved to the back and made invisible, then deleted, which leaves the date
    // field as the only object.
    auto hidden = design.createObject({ObjectKind::User, {40, 40}, {90, 80}}).value();
    DesignObject o = *design.object(hidden);
    o.side = Side::Back;
    o.tag = InvisibleTag();
    ASSERT_TRUE(design.changeObject(o).ok());
    ASSERT_TRUE(design.deleteObject(hidden.kind, hidden.index, reporter).ok());
    const auto saved = save(design);
    auto db = open(saved, DatabaseKind::Access11);
    const auto objects = rows(*db, QStringLiteral("OBJECTS"));
    // With the field deleted, the date field saves as the only row: ZORDER 1 and FIELDINDEX 1.
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0].number("ZORDER"), 1);
    EXPECT_EQ(objects[0].number("FIELDINDEX"), 1);
    EXPECT_FALSE(rows(*db, QStringLiteral("CTRL")).front().boolean("Doubleside"));

    // An invisible user field on the back does not make the card double-sided;
    // any other object on the back does.
    DesignModel back = load(QStringLiteral("Plain"));
    auto field = back.createObject({ObjectKind::User, {40, 40}, {90, 80}}).value();
    DesignObject f = *back.object(field);
    f.side = Side::Back;
    f.tag = InvisibleTag();
    ASSERT_TRUE(back.changeObject(f).ok());
    // Closes the storage opened above before the card is saved over.
    db.reset();
    save(back, true);
    EXPECT_FALSE(rows(*open(saved, DatabaseKind::Access11), QStringLiteral("CTRL")).front().boolean("Doubleside"));
    // A visible label on the back sets Doubleside, which the invisible user field did not.
    ASSERT_TRUE(back.createObject({ObjectKind::Label, {40, 40}, {90, 80}}).ok());
    DesignObject l = *back.object(ObjectKind::Label, 1);
    l.side = Side::Back;
    ASSERT_TRUE(back.changeObject(l).ok());
    save(back, true);
    EXPECT_TRUE(rows(*open(saved, DatabaseKind::Access11), QStringLiteral("CTRL")).front().boolean("Doubleside"));
}

// The barcode is linked to user field "Gone" with index 7, and no such field exists.
TEST_F(DesignFixture, BarcodeOnAMissingFieldFallsBackToTheDateField)
{
    DesignModel design;
    design.header.cardName = QStringLiteral("Loose");
    designsamples::Add<BarcodeProps>(design, ObjectKind::Barcode, {40, 40}, [](BarcodeProps& b, DesignObject&) {
        b.linkType = QStringLiteral("user");
        b.linkName = QStringLiteral("Gone");
        b.linkIndex = 7;
    });
    save(design);
    const auto loaded = load(QStringLiteral("Loose"));
    // On load the link falls back to index 1, the date field.
    EXPECT_EQ(loaded.object(ObjectKind::Barcode, 1)->as<BarcodeProps>().linkIndex, 1);
}

TEST_F(DesignFixture, JsonFormKeepsEveryProperty)
{
    const DesignModel design = designsamples::RichDesign(picture());
    const QJsonObject json = persistence::DesignToJson(design);
    auto back = persistence::DesignFromJson(json);
    ASSERT_TRUE(back.ok()) << back.error().toStdString();
    EXPECT_EQ(designsamples::Objects(back.value()), designsamples::Objects(design));
    EXPECT_EQ(back->header.chip, design.header.chip);
    // Turning the loaded design back into JSON gives exactly the same object, so the round trip
    // loses nothing.
    EXPECT_EQ(persistence::DesignToJson(back.value()), json);
    EXPECT_FALSE(json["links"].toArray().isEmpty());

    QJsonObject broken = json;
    QJsonArray objects = broken["objects"].toArray();
    // The JSON array lists the Date field first. Without it the design must be rejected.
    objects.removeAt(0);   // the Date field
    broken["objects"] = objects;
    EXPECT_FALSE(persistence::DesignFromJson(broken).ok());
}

// The pictures of a multi-graphic list go into the card directory with the
// graphic's own, and follow the design when it is saved under another name.
TEST_F(DesignFixture, MultiGraphicPicturesAreCopiedWithTheCard)
{
    const QString own = picture();
    QStringList extra;
    for (const char* name : {"red.png", "Blue.PNG"}) {
        extra << tmp.file(QStringLiteral("pictures/") + QLatin1String(name));
        QImage(4, 4, QImage::Format_RGB32).save(extra.back(), "PNG");
    }
    DesignModel design;
    design.header.cardName = QStringLiteral("Teams");
    // The trailing empty entry is expected to be dropped: the loaded list below has only the two
    // pictures.
    design.header.graphicFiles = extra + QStringList{QString()};
    designsamples::Add<GraphicProps>(design, ObjectKind::Graphic, {40, 40}, [&](GraphicProps& g, DesignObject& o) {
        o.tag = own;
        g.drivingField = QStringLiteral("Date");
        // The list holds pairs of a picture path, relative to the card directory and starting with
        // a backslash, and its value; the last pair is empty.
        g.multiList = QStringLiteral(R"("\logo.png","","\red.png","Red","\Blue.PNG","Blue","","")");
    });
    const auto saved = save(design);
    for (const char* name : {"logo.png", "red.png", "Blue.PNG"})
        EXPECT_TRUE(QFile::exists(saved.cardDirectory + QLatin1Char('/') + QLatin1String(name))) << name;

    DesignModel loaded = load(QStringLiteral("Teams"));
    // After loading, the graphic's tag and the graphicFiles entries are absolute paths inside the
    // card directory.
    EXPECT_EQ(loaded.object(ObjectKind::Graphic, 1)->tag, saved.cardDirectory + QStringLiteral("/logo.png"));
    EXPECT_EQ(loaded.header.graphicFiles,
              (QStringList{saved.cardDirectory + QStringLiteral("/red.png"), saved.cardDirectory + QStringLiteral("/Blue.PNG")}));
    auto json = persistence::DesignFromJson(persistence::DesignToJson(loaded));
    ASSERT_TRUE(json.ok());
    EXPECT_EQ(json->header.graphicFiles, loaded.header.graphicFiles);

    loaded.header.cardName = QStringLiteral("Teams Copy");
    const auto copy = save(loaded);
    // QDir::Name sorts with case, so "Blue.PNG" comes before the lower-case names. The copy has
    // all three pictures, and none of the copies raised a message.
    EXPECT_EQ(QDir(copy.cardDirectory).entryList({QStringLiteral("*.png"), QStringLiteral("*.PNG")}, QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("Blue.PNG"), QStringLiteral("logo.png"), QStringLiteral("red.png")}));
    EXPECT_TRUE(reporter.messages.empty());
}
