#pragma once

#include "carddb/FileTable.h"
#include "carddb/Schema.h"

namespace carddb {

// The dBASE and FoxPro kinds: .dbf tables with .dbt or .fpt memo files.
FileFamily XbaseFamily(DatabaseKind kind);

} // namespace carddb
