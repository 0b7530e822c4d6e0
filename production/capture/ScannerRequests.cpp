/*
 * Handles the photo state's scanner requests. The photo command either asks the connection to
 * select a device, storing the chosen name in the source the flags pick, or makes the remembered
 * device the default and acquires from it. A delivered picture is imported and its crop fitted.
 */
#include "capture/ScannerRequests.h"

namespace capture {

namespace {
constexpr int MaxScannerName = 255;
}

int SelectScannerSource(PhotoState& state, platform::ScannerConnection& connection, int flags)
{
    // The callback gets the name the connection chose. StoreInA wins when source A exists,
    // StoreInB falls back to the current source when B is missing, and with neither flag the
    // current source takes the name.
    return connection.SelectTwainSource({.acquire = (flags & SelectFlags::Acquire) != 0}, [&](const QString& name) {
        PhotoSource* target = state.current.get();
        if ((flags & SelectFlags::StoreInA) && state.sourceA)
            target = state.sourceA.get();
        else if (flags & SelectFlags::StoreInB)
            target = state.sourceB ? state.sourceB.get() : state.current.get();
        if (target)
            target->scannerName = name.left(MaxScannerName);
    });
}

bool AcquireFromSource(PhotoState& state, platform::ScannerConnection& connection)
{
    if (state.current && !state.current->scannerName.isEmpty())
        (void)connection.setDefaultSource(state.current->scannerName);
    return connection.AcquireTwain();
}

void ScannerPhotoCommand(PhotoState& state, platform::ScannerConnection& connection)
{
    if (!state.current || state.current->kind != SourceKind::Twain)
        return;
    if (state.current->scannerName.isEmpty())
        SelectScannerSource(state, connection, SelectFlags::Acquire);
    else
        AcquireFromSource(state, connection);
}

platform::Status ImportScannedPicture(PhotoState& state, const CaptureEnv& env, const QImage& picture)
{
    platform::Status imported = ImportDib(state, env, picture);
    // The crop is refitted only after a successful import, so a failed import leaves the old crop
    // alone.
    if (imported)
        FitCropRect(state, env);
    return imported;
}

} // namespace capture
