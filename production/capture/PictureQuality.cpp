/*
 * Reads JPEG quality settings from the program profile. Photos use Compression of section Database
 * unless LockCompression pins them at 90, and the object named Thumbprint uses ThumbnailComp of
 * section General.
 */
#include "capture/PictureQuality.h"

#include <algorithm>

namespace capture {

int PhotoPictureQuality(const platform::ProfileFile& programIni)
{
    const QString database = QStringLiteral("Database");
    if (programIni.readInt(database, QStringLiteral("LockCompression"), 0) == 1)
        return 90;
    const int quality = programIni.readInt(database, QStringLiteral("Compression"), 90);
    // A stored 0 means the default 90; other values are clamped into 0..100, so 150 gives 100 and
    // -5 gives 0.
    return quality == 0 ? 90 : std::clamp(quality, 0, 100);
}

int ThumbnailPictureQuality(const platform::ProfileFile& programIni)
{
    return std::clamp(programIni.readInt(QStringLiteral("General"), QStringLiteral("ThumbnailComp"), 90), 0, 100);
}

int PictureQualityFor(const platform::ProfileFile& programIni, const QString& photoName)
{
    return photoName == QLatin1String("Thumbprint") ? ThumbnailPictureQuality(programIni)
                                                    : PhotoPictureQuality(programIni);
}

} // namespace capture
