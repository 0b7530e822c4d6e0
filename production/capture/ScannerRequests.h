#pragma once

#include "capture/PhotoCapture.h"
#include "platform/scanner/ScannerConnection.h"

#include <QImage>

// The photo state's requests to the scanner connection and the pictures
// that come back.
namespace capture {

// Flags of a source selection request.
namespace SelectFlags {
constexpr int Acquire = 1;    // acquire after selecting
constexpr int StoreInA = 2;   // the chosen name goes to source A
constexpr int StoreInB = 4;   // … to source B (the current source without one)
} // namespace SelectFlags

// The selection request: the source chosen (or remembered) is named in the
// source the flags say (else the current one) and, with Acquire, acquired
// from. 1 when a source is named, 0 when none is.
int SelectScannerSource(PhotoState& state, platform::ScannerConnection& connection, int flags);

// The acquisition request: the current source's device becomes the default
// source (when it has one), then the acquisition starts. false when it
// cannot start (the connection has shown why).
bool AcquireFromSource(PhotoState& state, platform::ScannerConnection& connection);

// The photo command for a scanner source: the selection with Acquire while
// the current source has no device name yet, else the acquisition.
void ScannerPhotoCommand(PhotoState& state, platform::ScannerConnection& connection);

// A picture the connection delivered, into the current slot: ImportDib, then
// the crop fitted.
platform::Status ImportScannedPicture(PhotoState& state, const CaptureEnv& env, const QImage& picture);

} // namespace capture
