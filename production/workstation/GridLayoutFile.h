#pragma once

#include "platform/core/ProgramHome.h"
#include "platform/core/Result.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The database screen's grid layout of a card (column widths and order),
// kept in Spread/<card name>.ss3 of the program directory: a signature line,
// a version, the column count and the header's state. The loader removes the
// file when the card loads.
namespace workstation {

struct GridLayout {
    int columns = 0;     // the grid's columns when it was saved
    QByteArray header;   // the header view's own state
};

QString GridLayoutPath(const platform::ProgramHome& home, const QString& cardName);
// Written under a temporary name, then renamed.
platform::Status SaveGridLayout(const QString& path, const GridLayout& layout);
// nullopt for a missing, damaged or foreign file.
std::optional<GridLayout> LoadGridLayout(const QString& path);

} // namespace workstation
