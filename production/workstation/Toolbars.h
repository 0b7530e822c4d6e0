#pragma once

#include "workstation/Screens.h"

#include <QString>

#include <vector>

// The frame's toolbars: which exist, what they hold, and which of them a
// screen shows.
namespace workstation {

enum class Toolbar {
    SimpleS1, SimpleS2, SimpleS3, SimpleS4, SimpleS5, SimpleS6,
    SideBarA,
    AdvancedA1, AdvancedA2, AdvancedA3, AdvancedA4, AdvancedA5, AdvancedA6,
    SideBarB,
    Database,
    RecordNavigation,
    Interface,
    Outbox,
    Inbox,
};

enum class DockEdge { Bottom, Right };
enum class ButtonSize { Large, Side };   // 58 x 94 with a 51 x 88 picture; 59 x 69 with 50 x 61
enum class PictureSet { Standard, Bureau, LastPhoto };

struct ToolbarLayout {
    Toolbar id;
    QString title;
    DockEdge edge = DockEdge::Bottom;
    ButtonSize size = ButtonSize::Large;
    PictureSet pictures = PictureSet::Standard;
    // Buttons in order; Command::None marks a separator slot.
    std::vector<Command> buttons;
};

// Every toolbar of the frame, in creation order.
const std::vector<ToolbarLayout>& AllToolbars();
const ToolbarLayout& SpecOf(Toolbar toolbar);

// The settings the toolbar choice reads each time a data entry screen is
// shown.
struct ToolbarSettings {
    int basicPrintMode = 0;   // 0 save and print, 1 save only
    int shutterMode = 1;
    int bureau = 0;
    bool downloadLastPhoto = false;
    bool cardHasChip = false;
};

Toolbar ChooseSimpleToolbar(const ToolbarSettings& settings);
Toolbar ChooseAdvancedToolbar(const ToolbarSettings& settings);

// The toolbars shown with a screen (the data entry screens' main toolbar
// first, then its side bar). Empty for screens that show none.
std::vector<Toolbar> ToolbarsOf(Screen screen, const ToolbarSettings& settings);

} // namespace workstation
