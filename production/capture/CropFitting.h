#pragma once

#include "render/input/CropFitting.h"

namespace capture {

using render::FitCrop;
using render::FittedSize;
using render::ScaleCrop;

} // namespace capture
