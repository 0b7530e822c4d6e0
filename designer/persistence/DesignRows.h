#pragma once

#include "carddb/CardStorage.h"
#include "editor/DesignModel.h"

#include <vector>

// The design model as OBJECTS rows and back.
namespace persistence {

struct DesignRows {
    std::vector<carddb::StoredRow> objects;   // in z-order, blank-filled, links written
    int userColumns = 1;                      // USERINFO1 … USERINFOn
    bool doubleSided = false;
    // Graphic pictures to copy into the card directory: source path and the
    // file name stored in CONTENT (without its backslash).
    std::vector<std::pair<QString, QString>> pictures;
};

// One OBJECTS row per live object in z-order with the kind's values, then the
// link post-pass (barcode indexes and multi-link lists, date indexes, the
// stripe text) and the chip and duplicate pass.
DesignRows WriteObjectRows(const editor::DesignModel& model);

struct ReadOptions {
    bool earlierFormat = false;   // the card is of the earlier format
    QString cardDirectory;        // where graphics' pictures are
};

// Reads OBJECTS rows (in stored order) into the model's objects and links;
// the header's other values are left as they are. The model is cleared first
// (without a Date field).
void ReadObjectRows(const std::vector<carddb::StoredRow>& rows, const ReadOptions& options,
                    editor::DesignModel& model);

} // namespace persistence
