#pragma once

#include "carddb/CardObject.h"

namespace cardstore {

using carddb::CardObject;

} // namespace cardstore
