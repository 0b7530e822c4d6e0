#pragma once

#include "cli/CliReporter.h"
#include "cardstore/CardLoader.h"
#include "render/encoding/ChipSettings.h"
#include "platform/core/ProgramHome.h"
#include "platform/core/RegionalSettings.h"

#include <QStringList>
#include <QTextStream>

namespace cli {

// What one command runs with.
struct CliContext {
    platform::ProgramHome home;
    QStringList args;   // after the command name
    QTextStream& out;
    QTextStream& err;
    CliReporter& reporter;
    QString usage;      // the command's usage line, without the program name

    cardstore::CardEnv env() const
    {
        return cardstore::CardEnv{cardstore::CardRegistry(home), reporter,
                                  platform::ReadRegionalSettings(home.programIni()), render::ReadChipSettings};
    }

    // Prints the command's usage line; the bad-usage status 2.
    int usageError() const
    {
        err << "usage: velkarion-cli [--home DIR] " << usage << Qt::endl;
        return 2;
    }
};

} // namespace cli
