/*
 * Builds a device's description by joining its trimmed vendor, model and type with spaces,
 * skipping blank parts.
 */
#include "platform/scanner/ScannerManager.h"

#include <QStringList>

namespace platform {

QString ScannerDevice::description() const
{
    QStringList parts;
    for (const QString& part : {vendor, model, type})
        if (!part.trimmed().isEmpty())
            parts << part.trimmed();
    return parts.join(QLatin1Char(' '));
}

} // namespace platform
