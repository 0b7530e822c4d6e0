#pragma once

#include "editor/DesignModel.h"
#include "platform/core/Result.h"

#include <QJsonObject>

// The design as JSON, for automation and designs kept in version control:
// "header", "objects" (in z-order, bottom first, every property of the kind)
// and "links" (a read-only summary of which object feeds which). The plain
// password is never written; the stored form of a loaded card is
// ("storedPassword"). Reading accepts "password" to set a new one.
namespace persistence {

QJsonObject DesignToJson(const editor::DesignModel& model);
// Unknown keys are ignored and missing ones keep their defaults; an object of
// an unknown kind, a duplicate index or a design without the Date field fails.
platform::Result<editor::DesignModel> DesignFromJson(const QJsonObject& json);

} // namespace persistence
