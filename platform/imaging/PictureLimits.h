#pragma once

#include "platform/core/Result.h"

#include <QtGlobal>

namespace platform {

// The largest picture the program decodes: 100 million pixels (a 10,000 ×
// 10,000 photo, 300 MB as 24-bit RGB). A file whose header claims more is
// refused before its pixels are read, so a small file cannot make the
// program allocate gigabytes or fill the disk with a pixel cache.
constexpr qint64 MaxPicturePixels = 100'000'000;

// Refuses a picture of width × height pixels above MaxPicturePixels, with
// the reason an operator can act on.
Status CheckPictureSize(qint64 width, qint64 height);

} // namespace platform
