/*
 * Checks how loading deals with fonts. A FontCatalog matches family names without regard to case
 * and also accepts some common names it was not given, such as Arial. When a design is loaded with
 * such a catalog, every object whose font the catalog cannot show gets DefaultFont(). Each
 * unsupported name is reported once, however many objects use it. Last, the test checks that the
 * fonts installed on the machine cover DefaultFont() and Arial.
 */
#include "tests/designer/persistence/DesignFixture.h"

#include "editor/FontCatalog.h"

using namespace editor;

// The catalog lists only two families. The cases show that lookup ignores case, that "ARIAL" and
// "MS Sans Serif" count as shown though not listed, and that Times New Roman, Courier New,
// Wingdings and the empty name do not.
TEST(FontCatalog, InstalledFamiliesAndThePlatformsStandIns)
{
    const FontCatalog fonts({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Serif")});
    const struct {
        const char* name;
        bool shown;
    } cases[] = {
        {"Liberation Sans", true}, {"dejavu serif", true}, {"ARIAL", true}, {"MS Sans Serif", true},
        {"Times New Roman", false}, {"Courier New", false}, {"Wingdings", false}, {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fonts.canShow(QString::fromLatin1(c.name)), c.shown) << c.name;
}

// A font this machine cannot show is replaced on every object that uses it
// and reported once per load, whatever the case of its name.
TEST_F(DesignFixture, AnUnknownFontIsReplacedAndReportedOnce)
{
    DesignModel design;
    design.header.cardName = QStringLiteral("Fonts");
    // Builds a property setter for Add; the generic parameter lets the same setter work for each
    // props type.
    auto setFont = [](const QString& name) { return [name](auto& p, DesignObject&) { p.font.fontName = name; }; };
    designsamples::Add<LabelProps>(design, ObjectKind::Label, {40, 40}, setFont(QStringLiteral("Old Gothic")));
    // Differs from the label's font only in case, so it should not add a second warning.
    designsamples::Add<UserProps>(design, ObjectKind::User, {40, 90}, setFont(QStringLiteral("OLD GOTHIC")));
    designsamples::Add<SerialProps>(design, ObjectKind::Serial, {140, 40}, setFont(QStringLiteral("Arial")));
    designsamples::Add<DateProps>(design, ObjectKind::Date, {140, 90}, setFont(QStringLiteral("Wingdings 9")));
    save(design);

    // This catalog differs from the first one, but Arial is still accepted, so only the Serial
    // object keeps its font.
    const FontCatalog fonts({QStringLiteral("Liberation Sans"), QStringLiteral("Liberation Serif")});
    // The third member gives the load this catalog instead of the installed fonts; no password
    // callback is given.
    auto loaded = persistence::LoadDesign(QStringLiteral("Fonts"), {tmp.home(), reporter, &fonts}, {});
    ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
    // Two messages: one for Old Gothic, which covers both the label and the user field, and one
    // for Wingdings 9.
    ASSERT_EQ(reporter.messages.size(), 2u);
    EXPECT_EQ(reporter.messages[0].caption, QStringLiteral("Font Warning"));
    EXPECT_EQ(reporter.messages[0].text, QStringLiteral("Old Gothic font not supported.  Replaced with Times New Roman"));
    EXPECT_EQ(reporter.messages[0].icon, platform::Message::Icon::Information);
    EXPECT_EQ(reporter.messages[1].text, QStringLiteral("Wingdings 9 font not supported.  Replaced with Times New Roman"));
    const DesignModel& m = loaded.value();
    EXPECT_EQ(m.object(ObjectKind::Label, 1)->as<LabelProps>().font.fontName, DefaultFont());
    EXPECT_EQ(m.object(ObjectKind::User, 2)->as<UserProps>().font.fontName, DefaultFont());
    EXPECT_EQ(m.object(ObjectKind::Serial, 1)->as<SerialProps>().font.fontName, QStringLiteral("Arial"));
    EXPECT_EQ(m.object(ObjectKind::Date, 1)->as<DateProps>().font.fontName, DefaultFont());

    // This machine's fonts (fonts-liberation) show the fonts the designer
    // gives new objects.
    const FontCatalog installed = FontCatalog::Installed();
    // Relies on fonts-liberation being installed on the test machine.
    EXPECT_TRUE(installed.canShow(DefaultFont()));
    EXPECT_TRUE(installed.canShow(QStringLiteral("Arial")));
}
