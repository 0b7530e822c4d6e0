#pragma once

#include "cli/CliContext.h"
#include "cardstore/CardLoader.h"
#include "cardstore/CardState.h"
#include "platform/core/Result.h"
#include "platform/scanner/ScannerManager.h"

// The scanner on the command line.
namespace cli {

// scanners
// One line per device the scanner library finds: its name, a tab, its
// description.
int ScannersCommand(CliContext& ctx);

// Takes a picture from the scanner device into photo slot A of the card in
// hand (its design and photo slots), as the photo command does with a
// scanner source (display images and crop made, the photo no longer empty).
// Needs a running QCoreApplication: the scan is delivered through its event
// loop, which runs here until the scan ends. The capture error, if any, has
// been shown through env.reporter; the result's text says more.
platform::Status ScanIntoSlot(const cardstore::LoadedDesign& design, cardstore::PhotoSlots& photoSlots,
                              const cardstore::CardEnv& env, const QString& device,
                              const platform::ScanSettings& settings = {});

} // namespace cli
