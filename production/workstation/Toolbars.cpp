/*
 * Describes every toolbar of the frame and picks the ones a screen shows. MakeToolbars builds the
 * layouts once, through AllToolbars' static, and SpecOf looks one up by id. ChooseSimpleToolbar
 * and ChooseAdvancedToolbar turn ToolbarSettings into one of six simple or six advanced variants.
 * ToolbarsOf pairs that variant with the screen's side bar.
 */
#include "workstation/Toolbars.h"

#include <algorithm>
#include <stdexcept>

namespace workstation {

namespace {

using C = Command;

// Buttons with one separator slot between each two.
std::vector<Command> Spaced(std::initializer_list<Command> commands)
{
    std::vector<Command> spaced;
    // n commands give 2n - 1 slots, e.g. 4 give 7. No commands give an empty list.
    for (Command c : commands) {
        if (!spaced.empty())
            spaced.push_back(C::None);
        spaced.push_back(c);
    }
    return spaced;
}

// The 30 buttons of a simple-screen toolbar: 13 separators between the first
// and second button and 13 between the second and third.
std::vector<Command> SimpleSlots(Command first, Command third)
{
    std::vector<Command> spaced{first};
    spaced.insert(spaced.end(), 13, C::None);
    // The middle button is always Text; only the outer two vary between simple toolbars.
    spaced.push_back(C::Text);
    spaced.insert(spaced.end(), 13, C::None);
    spaced.push_back(third);
    return spaced;
}

std::vector<Command> AdvancedSlots(bool chip)
{
    // The chip variant adds EncodeSmartCard between Print and NewCard, giving 8 buttons in 15
    // slots instead of 7 in 13.
    if (chip)
        return Spaced({C::TakePicture, C::Download, C::Database, C::Text, C::Save, C::Print, C::EncodeSmartCard,
                       C::NewCard});
    return Spaced({C::TakePicture, C::Download, C::Database, C::Text, C::Save, C::Print, C::NewCard});
}

std::vector<ToolbarLayout> MakeToolbars()
{
    // Simple and advanced toolbars always dock at the bottom with large buttons. Plain ones
    // default to those and to the standard pictures.
    const auto simple = [](Toolbar id, const char* title, Command first, Command third, PictureSet set) {
        return ToolbarLayout{id, QString::fromLatin1(title), DockEdge::Bottom, ButtonSize::Large, set,
                           SimpleSlots(first, third)};
    };
    const auto advanced = [](Toolbar id, const char* title, bool chip, PictureSet set) {
        return ToolbarLayout{id, QString::fromLatin1(title), DockEdge::Bottom, ButtonSize::Large, set,
                           AdvancedSlots(chip)};
    };
    const auto plain = [](Toolbar id, const char* title, std::initializer_list<Command> commands,
                          DockEdge edge = DockEdge::Bottom, ButtonSize size = ButtonSize::Large) {
        return ToolbarLayout{id, QString::fromLatin1(title), edge, size, PictureSet::Standard, Spaced(commands)};
    };
    // Entries follow the Toolbar enum's order. The two side bars use side-sized buttons, and
    // record navigation docks on the right.
    return {
        simple(Toolbar::SimpleS1, "Simple", C::Camera, C::SaveAndPrint, PictureSet::Standard),
        simple(Toolbar::SimpleS2, "Simple", C::TakePicture, C::SaveAndPrint, PictureSet::Standard),
        simple(Toolbar::SimpleS3, "Simple", C::Camera, C::Save, PictureSet::Standard),
        simple(Toolbar::SimpleS4, "Simple", C::TakePicture, C::Save, PictureSet::Standard),
        simple(Toolbar::SimpleS5, "Simple", C::Camera, C::SaveAndPrint, PictureSet::Bureau),
        simple(Toolbar::SimpleS6, "Simple", C::TakePicture, C::SaveAndPrint, PictureSet::Bureau),
        plain(Toolbar::SideBarA, "Side bar", {C::Session, C::Advanced, C::Bin, C::Exit}, DockEdge::Bottom,
              ButtonSize::Side),
        advanced(Toolbar::AdvancedA1, "Advanced", false, PictureSet::Standard),
        advanced(Toolbar::AdvancedA2, "Advanced", true, PictureSet::Standard),
        advanced(Toolbar::AdvancedA3, "Advanced", false, PictureSet::Bureau),
        advanced(Toolbar::AdvancedA4, "Advanced", false, PictureSet::LastPhoto),
        advanced(Toolbar::AdvancedA5, "Advanced", true, PictureSet::LastPhoto),
        advanced(Toolbar::AdvancedA6, "Advanced", false, PictureSet::LastPhoto),
        plain(Toolbar::SideBarB, "Side bar", {C::Session, C::Simple, C::DataInterface, C::Exit}, DockEdge::Bottom,
              ButtonSize::Side),
        plain(Toolbar::Database, "Database",
              {C::PreviewCard, C::Print, C::LoadCard, C::DeleteCard, C::AdvancedScreen}),
        plain(Toolbar::RecordNavigation, "Record navigation", {C::Previous, C::Next, C::GotoDatabase},
              DockEdge::Right),
        plain(Toolbar::Interface, "Interface", {C::PrintBadges, C::PrintSpreadsheet, C::Refresh, C::Advanced}),
        plain(Toolbar::Outbox, "Bureau OutBox",
              {C::DeleteBadge, C::SendBadges, C::OutboxPrintSpreadsheet, C::Database}),
        plain(Toolbar::Inbox, "Bureau InBox",
              {C::PrintBadges, C::InboxPrintPreview, C::SaveCards, C::DeleteBadge, C::ReceiveBadges,
               C::BadgeInformation, C::PrintInboxView, C::Database}),
    };
}

} // namespace

const std::vector<ToolbarLayout>& AllToolbars()
{
    // Built on the first call only. Later calls return the same vector, so references handed out
    // by SpecOf stay valid.
    static const std::vector<ToolbarLayout> toolbars = MakeToolbars();
    return toolbars;
}

const ToolbarLayout& SpecOf(Toolbar toolbar)
{
    const auto& all = AllToolbars();
    const auto it = std::find_if(all.begin(), all.end(), [&](const ToolbarLayout& s) { return s.id == toolbar; });
    // Every enum value has an entry, so this throw is reached only for a value outside the enum.
    if (it == all.end())
        throw std::logic_error("unknown toolbar");
    return *it;
}

Toolbar ChooseSimpleToolbar(const ToolbarSettings& s)
{
    // Any nonzero shutter mode puts TakePicture first; zero puts Camera first.
    const bool shutter = s.shutterMode != 0;
    // A save-only print mode picks S3 or S4 whatever the bureau setting, and both use the standard
    // pictures.
    if (s.basicPrintMode != 0)
        return shutter ? Toolbar::SimpleS4 : Toolbar::SimpleS3;
    // Only a bureau value of exactly 1 selects the bureau pictures. E.g. print mode 0, shutter 1
    // and bureau 1 give S6: TakePicture, Text, SaveAndPrint.
    if (shutter)
        return s.bureau == 1 ? Toolbar::SimpleS6 : Toolbar::SimpleS2;
    return s.bureau == 1 ? Toolbar::SimpleS5 : Toolbar::SimpleS1;
}

Toolbar ChooseAdvancedToolbar(const ToolbarSettings& s)
{
    // Bureau outranks the chip: A3 and A6 have no EncodeSmartCard button even for a card with a
    // chip.
    if (s.bureau == 1)
        return s.downloadLastPhoto ? Toolbar::AdvancedA6 : Toolbar::AdvancedA3;
    if (s.cardHasChip)
        return s.downloadLastPhoto ? Toolbar::AdvancedA5 : Toolbar::AdvancedA2;
    // E.g. no bureau, a card with a chip and no last-photo download give A2.
    return s.downloadLastPhoto ? Toolbar::AdvancedA4 : Toolbar::AdvancedA1;
}

std::vector<Toolbar> ToolbarsOf(Screen screen, const ToolbarSettings& settings)
{
    switch (screen) {
    case Screen::Simple: return {ChooseSimpleToolbar(settings), Toolbar::SideBarA};
    case Screen::Advanced: return {ChooseAdvancedToolbar(settings), Toolbar::SideBarB};
    case Screen::Database: return {Toolbar::Database};
    case Screen::CardPreview: return {Toolbar::RecordNavigation};
    case Screen::Interface: return {Toolbar::Interface};
    // These screens show no toolbar. The Outbox and Inbox layouts exist in AllToolbars, but this
    // function never returns them.
    case Screen::PhotoPreview:
    case Screen::Outbox:
    case Screen::Inbox:
    case Screen::None: break;
    }
    return {};
}

} // namespace workstation
