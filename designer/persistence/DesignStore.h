#pragma once

#include "carddb/CardStorage.h"
#include "cardstore/CardRegistry.h"
#include "editor/DesignModel.h"
#include "editor/FontCatalog.h"
#include "persistence/CardPassword.h"
#include "platform/core/ProgramHome.h"
#include "platform/core/Reporter.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>

// Saving a design into a card database of its kind and registering it, and
// loading a registered card back into a design.
namespace persistence {

// What the designer works with: the program directory (registry, settings)
// and where its messages go.
struct DesignerEnv {
    platform::ProgramHome home;
    platform::Reporter& reporter;
    // The fonts this machine shows; without it a load checks no font names.
    const editor::FontCatalog* fonts = nullptr;
};

struct SaveRequest {
    QString baseDirectory;        // a new card goes to <base>/<name>
    bool overwrite = false;       // the card is registered and replaced
    std::array<cardstore::SerialRange, 6> ranges{};   // photo directories by serial (new cards)
};

struct SaveOutcome {
    QString databasePath;         // as registered (card.mdb for every kind)
    QString cardDirectory;
    int version = 0;              // VERNUM written
    int recordsCarried = 0;
};

// Writes the design as the designer's save does: CTRL, OBJECTS, CARDSIZE and
// CONTENTS (the records of an overwritten card carried over by field name
// when the design keeps records) into a new database beside the old one,
// swapped in only when complete; copies graphics into the card directory;
// writes the registry. The model is left as it was.
platform::Result<SaveOutcome> SaveDesign(const editor::DesignModel& model, const SaveRequest& request,
                                         const DesignerEnv& env);

// Before a save: a chip with a link or its directory missing is removed when
// the user answers Yes to "Chip settings not complete…"; No ends the save
// (false).
bool ConfirmChipSettings(editor::DesignModel& model, platform::Reporter& reporter);

// Before a load replaces a modified design: true when the user wants it
// saved first ("Current changes have not been saved…").
bool AskToSaveChanges(bool modified, platform::Reporter& reporter);

// Loads a registered card: registry entry (".\" paths below the program
// directory), password check, card size and scale, every object and the links.
// A text object in a font the machine cannot show takes "Times New Roman";
// each such font name is reported once per load ("Font Warning").
platform::Result<editor::DesignModel> LoadDesign(const QString& cardName, const DesignerEnv& env,
                                                 const PasswordPrompt& prompt);

// The card registered under the name: its database path (resolved) and kind.
struct RegisteredCard {
    QString databasePath;
    QString cardDirectory;
    QString kind;
};
std::optional<RegisteredCard> FindRegisteredCard(const platform::ProgramHome& home, const QString& cardName);

// The registered card's database by its kind, after completing or dropping a
// save cut short in its directory.
platform::Result<std::unique_ptr<carddb::CardStorage>> OpenRegisteredCard(const RegisteredCard& card);

} // namespace persistence
