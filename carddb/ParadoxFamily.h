#pragma once

#include "carddb/FileTable.h"

namespace carddb {

// The Paradox kind: .db tables with their .px primary index.
FileFamily ParadoxFamily();

} // namespace carddb
