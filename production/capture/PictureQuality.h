#pragma once

#include "platform/core/ProfileFile.h"

#include <QString>

// JPEG quality (0 to 100) of the photos the program saves.
namespace capture {

// Compression of section Database (default 90; 0 counts as 90), or 90
// whatever it holds when LockCompression of that section is 1.
int PhotoPictureQuality(const platform::ProfileFile& programIni);
// ThumbnailComp of section General (default 90).
int ThumbnailPictureQuality(const platform::ProfileFile& programIni);
// The quality for a photo object: ThumbnailComp for the one named
// "Thumbprint", else the photo quality.
int PictureQualityFor(const platform::ProfileFile& programIni, const QString& photoName);

} // namespace capture
