/*
 * Derives the interface settings a card acts on, the path of its import file, and the texts shown
 * for print status values.
 */
#include "exchange/InterfaceConfig.h"

#include "platform/core/FilePaths.h"

namespace exchange {

InterfaceConfig EffectiveInterface(const cardstore::InterfaceSettings& settings)
{
    InterfaceConfig c;
    // Only the value 1 activates the interface, and photo import likewise needs both an active
    // card and a value of 1.
    c.active = settings.active == 1;
    c.directory = platform::ToNativePath(settings.path);
    c.keyId = settings.keyId;
    // An inactive card gets -1 whatever secs holds.
    c.secs = c.active ? settings.secs : -1;
    c.photoImport = c.active && settings.photoImport == 1;
    return c;
}

QString ImportFilePath(const InterfaceConfig& config)
{
    return platform::JoinPath(config.directory, QStringLiteral("import.pid"));
}

QString StatusText(int status)
{
    switch (static_cast<PrintStatus>(status)) {
    case PrintStatus::NotNeeded: return QStringLiteral("Reprint not needed");
    case PrintStatus::Ready: return QStringLiteral("Ready");
    case PrintStatus::PhotoRequired: return QStringLiteral("Photo required");
    case PrintStatus::NewPhoto: return QStringLiteral("ready with new photo");
    }
    // Values outside the four named ones, such as 3, reach this line.
    return QString();
}

} // namespace exchange
