#pragma once

#include "capture/CaptureHost.h"
#include "capture/PhotoState.h"
#include "cardstore/LoadedDesign.h"
#include "cardstore/PhotoSlots.h"
#include "platform/core/Reporter.h"
#include "platform/core/Result.h"
#include "settings/ProgramSettings.h"

#include <QImage>
#include <QSize>
#include <QString>

// The photo slots of the loaded card and the sources that feed them: making
// them with the card, the operator's camera choice, taking and importing
// pictures, their display images and crop rectangles, loading and saving
// picture files. Slots are numbered 1 (A) and 2 (B) as in the card state.
namespace capture {

// What the photo operations work with.
struct CaptureEnv {
    const cardstore::LoadedDesign& design;   // the loaded card's photo objects
    cardstore::PhotoSlots& photos;           // the card's photo slots, filled here
    settings::ProgramSettings programSettings;
    platform::Reporter& reporter;
    CaptureHost& host;
};

// With a card loaded: source A of kind −1 (shared by slot B when the card
// has two photo objects), slot A always and slot B for a second photo
// object, each with its frame, a blank capture image at the source's
// picture size, display images at its thumbnail size and a fitted crop.
// Slot A and source A current; the sources-open flag 0 (the next photo
// command asks for the cameras). Sources made before go first.
platform::Status CreatePhotoSlots(PhotoState& state, const CaptureEnv& env);

// The operator's camera choice through the host: sources A (and B) of the
// kinds chosen, CameraA (and CameraB) written, slot A current. A source that
// cannot be set up shows "Unable to connect with Camera(s). Camera not
// selected" and fails, leaving the sources-open flag 0.
platform::Status OpenPhotoSources(PhotoState& state, const CaptureEnv& env);

// Destroys the sources (a shared one once); a file source writes
// FileImportType.
void ClosePhotoSources(PhotoState& state, const CaptureEnv& env);

// Makes slot 1 (A) or 2 (B) and its source current and reads its shutter
// mode; nothing when it is current already. 2 acts as 1 on a card with
// fewer than two photo objects. Returns the shutter mode.
int SelectPhotoSlot(PhotoState& state, const CaptureEnv& env, int slot);
// Writes the current slot's shutter mode (ShutterModeA or ShutterModeB).
platform::Status WriteShutterMode(const PhotoState& state, const CaptureEnv& env);

// A new picture for the current slot from the current source. Kind −1
// fails; kind 24 asks for a file and loads it (a cancelled dialog or an
// unknown ending fails, the slot unchanged); kind 22 fetches nothing (its
// pictures come through the scanner connection). Then the source takes the
// picture's size, and the display images and the crop are made again.
platform::Status TakePicture(PhotoState& state, const CaptureEnv& env);

// A picture from the scanner or the clipboard into the current slot at its
// own size and depth; the display images at the source's thumbnail size.
// The caller fits the crop afterwards.
platform::Status ImportDib(PhotoState& state, const CaptureEnv& env, const QImage& bitmap);

struct LoadOptions {
    bool keepDisplay = false;   // leave the display images as they are
};
// Loads a picture file (by format code) into the slot's capture image; the
// current source takes its size, and the display images are made at the
// fitted size unless kept or a batch print runs. Failure sets the slot's
// error flag.
platform::Status LoadPictureFile(PhotoState& state, const CaptureEnv& env, int slot, const QString& path,
                                 int formatCode, const LoadOptions& options = {});
// Saves the slot's capture image (its working area) by format code, JPEG at
// the state's picture quality. A format code outside 0 to 8 fails without
// touching any file. Failure sets the slot's error flag.
platform::Status SavePictureFile(PhotoState& state, const CaptureEnv& env, int slot, const QString& path,
                                 int formatCode);

// true when the current slot's capture image has no picture, no rows, or
// only black pixels.
bool IsPhotoBlack(const CaptureEnv& env);

// Fits the current slot's crop to its frame for the current source's picture
// size, and its display crop into the display images.
void FitCropRect(PhotoState& state, const CaptureEnv& env);

// The size new display images of the current slot get: the picture fitted
// into the photo area (or the current source's thumbnail size).
QSize FittedDisplaySize(const PhotoState& state, QSize picture);

// Makes a slot's display images at size from its whole capture image (whose
// working area becomes the whole picture): an 8-bit picture is resized into
// the 8-bit display image; any other into the 24-bit one, which is then
// reduced to the 8-bit one with an optimal palette.
platform::Status MakeDisplayImages(platform::ImageBuffer& capture, PhotoDisplay& display, QSize size);

// The picture quality for saving the named photo object's picture.
void RefreshPictureQuality(PhotoState& state, const CaptureEnv& env, const QString& photoName);

} // namespace capture
