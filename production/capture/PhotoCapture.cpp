/*
 * Manages the photo slots of the loaded card and the sources that fill them. CreatePhotoSlots and
 * OpenPhotoSources both start by closing earlier sources, then make source A (and B, which may be
 * the very same object) and leave slot 1 current. The state they share is PhotoState (sources,
 * current source, whichSlot, shutter mode, display images) together with
 * env.photos.currentPhotoSlot, which MakeCurrent keeps in step. Pictures reach a slot's capture
 * image through TakePicture, ImportDib or LoadPictureFile; the source then takes the picture's
 * size and the display images are rebuilt before FitCropRect, which scales the crop into the
 * display image's size.
 */
#include "capture/PhotoCapture.h"

#include "cardstore/RecordFiles.h"

#include "capture/CropFitting.h"
#include "platform/imaging/FileFormat.h"

namespace capture {

namespace {

using cardstore::PhotoSlot;

// The wait cursor for as long as it lives.
class BusyCursor {
public:
    // The destructor clears the busy state, so every return path of the enclosing function, early
    // failures included, restores the cursor.
    explicit BusyCursor(CaptureHost& host) : m_host(host) { m_host.setBusy(true); }
    ~BusyCursor() { m_host.setBusy(false); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    CaptureHost& m_host;
};

QString CannotConnectText() { return QStringLiteral("Unable to connect with Camera(s). Camera not selected"); }

void Show(const CaptureEnv& env, const QString& text)
{
    platform::Message message;
    message.caption = platform::InternalCaption();
    message.text = text;
    env.reporter.show(message);
}

// The busy cursor covers only the making of the source, not any dialog shown before it.
std::shared_ptr<PhotoSource> MakeSource(const CaptureEnv& env, int kind)
{
    BusyCursor busy(env.host);
    return MakePhotoSource(kind, env.programSettings);
}

// The camera list of a slot, preselected from the stored kind (the first
// entry when none matches).
CameraList CameraListFor(const QString& caption, int stored)
{
    // The list always has the same three entries; selected stays 0 (the no-camera entry) when the
    // stored kind matches none of them, e.g. a stored File kind gives selected 2, an unknown
    // stored code gives 0.
    CameraList list;
    list.caption = caption;
    for (const int kind : {SourceKind::NoCamera, SourceKind::Twain, SourceKind::File})
        list.entries.push_back({kind, CameraListText(kind)});
    for (size_t i = 0; i < list.entries.size(); ++i)
        if (list.entries[i].kind == stored)
            list.selected = static_cast<int>(i);
    return list;
}

QString SlotName(const cardstore::LoadedDesign& design, int slot)
{
    // Out-of-range or unfilled slots give an empty caption for the dialog.
    return slot >= 1 && slot <= 2 && design.photoSlots[slot - 1].filled ? design.photoSlots[slot - 1].caption : QString();
}

// Slot 1 or 2 with its source and shutter mode current, whatever was before.
void MakeCurrent(PhotoState& state, const CaptureEnv& env, int slot)
{
    env.photos.currentPhotoSlot = slot;
    state.current = slot == 2 ? state.sourceB : state.sourceA;
    state.shutterMode = env.programSettings.shutterMode(slot);
    // whichSlot is 1 for slot 1 and 0 for slot 2; SelectPhotoSlot and WriteShutterMode decode it
    // the same way, so the three must change together.
    state.whichSlot = slot == 2 ? 0 : 1;
}

// Sets a slot up for the current source: its images, frame and crop.
platform::Status SetUpSlot(PhotoState& state, const CaptureEnv& env, int slot)
{
    // The slot's PhotoSlot is created on first use and reused afterwards, keeping its caption and
    // letter when the design has no object for it.
    auto& owned = env.photos.photos[slot - 1];
    if (!owned)
        owned = std::make_unique<PhotoSlot>();
    PhotoSlot& photo = *owned;
    PhotoDisplay& display = *state.display(slot);
    const cardstore::PhotoSlotInfo& info = env.design.photoSlots[slot - 1];
    const PhotoSource& source = *state.current;
    // A slot without a design object gets a frame of the whole picture, so the fitted crop keeps
    // the picture's own aspect ratio.
    if (info.filled) {
        photo.sourceLetter = info.sourceLetter;
        photo.caption = info.caption;
        display.frame = info.frame;
    } else {
        display.frame = QRect(0, 0, source.picture.width, source.picture.height);
    }
    // All three images are replaced with fresh buffers before allocating, so a failed allocation
    // never leaves an earlier picture behind.
    photo.error = false;
    photo.image = platform::ImageBuffer(&env.reporter);
    display.display24 = platform::ImageBuffer(&env.reporter);
    display.display8 = platform::ImageBuffer(&env.reporter);
    // The && chain stops at the first failed allocation; later buffers stay unallocated.
    const bool made = photo.image.allocate(source.picture.width, source.picture.height, source.picture.bits).ok()
        && display.display24.allocate(source.thumbnail.width, source.thumbnail.height, 24).ok()
        && display.display8.allocate(source.thumbnail.width, source.thumbnail.height, 8).ok();
    if (!made) {
        photo.error = true;
        return platform::Fail(QStringLiteral("Out of memory"));
    }
    // currentPhotoSlot must point at this slot before FitCropRect, which reads the current photo
    // from env.photos rather than taking the slot.
    env.photos.currentPhotoSlot = slot;
    FitCropRect(state, env);
    return {};
}

} // namespace

platform::Status CreatePhotoSlots(PhotoState& state, const CaptureEnv& env)
{
    // std::max(1, ...) below makes slot 1 even for a card with no photo object; source B is the
    // same object as A when there are two objects, and SetUpSlot sizes both slots from
    // state.current, which is A.
    ClosePhotoSources(state, env);
    const int photoObjects = env.design.photoObjects();
    state.sourceA = MakeSource(env, SourceKind::NoCamera);
    state.sourceB = photoObjects >= 2 ? state.sourceA : nullptr;
    state.current = state.sourceA;
    state.sourcesOpen = false;

    platform::Status result;
    for (int slot = 1; slot <= std::max(1, photoObjects); ++slot) {
        // Only the first failure is kept (result is overwritten only while still successful); the
        // remaining slots are still set up.
        if (platform::Status made = SetUpSlot(state, env, slot); !made && result)
            result = made;
    }
    // sourcesOpen stays false, so the sources made here are placeholders until OpenPhotoSources
    // runs.
    MakeCurrent(state, env, 1);
    return result;
}

platform::Status OpenPhotoSources(PhotoState& state, const CaptureEnv& env)
{
    ClosePhotoSources(state, env);
    const int photoObjects = env.design.photoObjects();

    // With no photo object the no-camera source is made without asking the host.
    if (photoObjects == 0) {
        state.sourceA = MakeSource(env, SourceKind::NoCamera);
        if (!state.sourceA) {
            Show(env, QStringLiteral("Out of memory"));
            return platform::Fail(QStringLiteral("Out of memory"));
        }
        if (state.sourceA->error) {
            state.sourceA.reset();
            return platform::Fail(CannotConnectText());
        }
        state.current = state.sourceA;
        state.sourcesOpen = true;
        return {};
    }

    const int storedA = env.programSettings.cameraKind(1);
    if (photoObjects == 1) {
        // A dialog closed without OK falls back to the no-camera kind instead of failing.
        const int kind =
            env.host.chooseCamera(CameraListFor(SlotName(env.design, 1), storedA)).value_or(SourceKind::NoCamera);
        state.sourceA = MakeSource(env, kind);
    } else {
        const int storedB = env.programSettings.cameraKind(2);
        const auto [upper, lower] =
            env.host
                .chooseCameras(CameraListFor(SlotName(env.design, 1), storedA), CameraListFor(SlotName(env.design, 2), storedB))
                .value_or(std::pair{SourceKind::NoCamera, SourceKind::NoCamera});
        state.sourceA = MakeSource(env, upper);
        // Sources are shared only for a non-TWAIN, non-file kind chosen twice, in practice two
        // no-camera choices; two TWAIN or two file choices get separate sources, each with its own
        // file name and picture size.
        const bool shared = upper == lower && upper != SourceKind::Twain && upper != SourceKind::File;
        state.sourceB = shared ? state.sourceA : MakeSource(env, lower);
    }

    // env is const, so the settings are copied to call the non-const write methods; write failures
    // are ignored, and the kinds are written before the error check, so a failed connection still
    // stores the operator's choice.
    settings::ProgramSettings ini = env.programSettings;
    if (state.sourceA)
        (void)ini.writeCameraKind(1, state.sourceA->kind);
    if (photoObjects >= 2 && state.sourceB)
        (void)ini.writeCameraKind(2, state.sourceB->kind);

    // On failure current is A but MakeCurrent is not run, so the shutter mode and whichSlot are
    // left as they were.
    state.current = state.sourceA;
    if (!state.sourceA || state.sourceA->error || (state.sourceB && state.sourceB->error)) {
        Show(env, CannotConnectText());
        state.sourcesOpen = false;
        return platform::Fail(CannotConnectText());
    }
    MakeCurrent(state, env, 1);
    state.sourcesOpen = true;
    return {};
}

void ClosePhotoSources(PhotoState& state, const CaptureEnv& env)
{
    settings::ProgramSettings ini = env.programSettings;
    if (state.sourceA)
        (void)ReleasePhotoSource(*state.sourceA, ini);
    // A shared source is released once; ReleasePhotoSource writes the file import type only for
    // file sources.
    if (state.sourceB && state.sourceB != state.sourceA)
        (void)ReleasePhotoSource(*state.sourceB, ini);
    state.sourceA.reset();
    state.sourceB.reset();
    state.current.reset();
    state.sourcesOpen = false;
}

int SelectPhotoSlot(PhotoState& state, const CaptureEnv& env, int slot)
{
    // Any slot value other than 2, or 2 on a card with fewer than two objects, is treated as 1.
    if (slot != 2 || env.design.photoObjects() < 2)
        slot = 1;
    // Both currentPhotoSlot and whichSlot are compared, because other code can change
    // currentPhotoSlot alone; when both match, the shutter mode last read is returned unchanged.
    if (env.photos.currentPhotoSlot != slot || state.whichSlot != (slot == 1 ? 1 : 0))
        MakeCurrent(state, env, slot);
    return state.shutterMode;
}

platform::Status WriteShutterMode(const PhotoState& state, const CaptureEnv& env)
{
    settings::ProgramSettings ini = env.programSettings;
    // whichSlot 0 means slot 2, so slot B's mode is written under index 2.
    return ini.writeShutterMode(state.whichSlot == 0 ? 2 : 1, state.shutterMode);
}

platform::Status TakePicture(PhotoState& state, const CaptureEnv& env)
{
    PhotoSlot* photo = env.photos.currentPhoto();
    PhotoSource* source = state.current.get();
    if (!photo || !source)
        return platform::Fail(QStringLiteral("There is no photo slot to take a picture into."));
    photo->error = false;

    switch (source->kind) {
    case SourceKind::File: {
        const std::optional<QString> chosen = env.host.choosePictureFile(PictureFileFilter());
        if (!chosen) {
            // A cancelled dialog clears the file name but leaves the slot's picture untouched.
            source->fileName.clear();
            return platform::Fail(QStringLiteral("No picture file was chosen."));
        }
        source->fileName = *chosen;
        const std::optional<FileEnding> ending = FileEndingOf(*chosen);
        // The file name is kept even when the ending is unknown, but the load format is only
        // changed for a known ending.
        if (!ending)
            return platform::Fail(QStringLiteral("%1 is not a picture file.").arg(*chosen));
        source->loadFormat = ending->loadFormat;
        source->fileTypeIndex = ending->fileType;
        // keepDisplay stops LoadPictureFile from building display images, because they are built
        // below after the source's size is updated.
        if (platform::Status loaded =
                LoadPictureFile(state, env, env.photos.currentPhotoSlot, *chosen, ending->loadFormat, {.keepDisplay = true});
            !loaded)
            return loaded;
        break;
    }
    case SourceKind::Twain:
        // Its pictures arrive through the scanner connection.
        if (photo->image.isNull())
            return {};
        break;
    default:
        return platform::Fail(QStringLiteral("No camera is selected."));
    }

    source->picture.width = photo->image.width();
    source->picture.height = photo->image.height();
    // The display images first, so that the display crop is scaled into them.
    const platform::Status shown = MakeDisplayImages(photo->image, *state.display(env.photos.currentPhotoSlot),
                                                     FittedDisplaySize(state, photo->image.image().size()));
    // FitCropRect runs after MakeDisplayImages because it scales the crop into display8's actual
    // size; for TWAIN a display failure is ignored and success is returned.
    FitCropRect(state, env);
    return source->kind == SourceKind::Twain ? platform::Status() : shown;
}

platform::Status ImportDib(PhotoState& state, const CaptureEnv& env, const QImage& bitmap)
{
    PhotoSlot* photo = env.photos.currentPhoto();
    PhotoSource* source = state.current.get();
    if (!photo || !source)
        return platform::Fail(QStringLiteral("There is no photo slot to take a picture into."));
    // The slot's picture is cleared first, so a failed conversion leaves the slot empty with its
    // error flag set rather than holding the old picture.
    photo->clearPicture();
    if (platform::Status converted = photo->image.assign(bitmap); !converted) {
        photo->error = true;
        return converted;
    }
    source->picture.width = photo->image.width();
    source->picture.height = photo->image.height();
    (void)MakeDisplayImages(photo->image, *state.display(env.photos.currentPhotoSlot),
                            QSize(source->thumbnail.width, source->thumbnail.height));
    return {};
}

platform::Status LoadPictureFile(PhotoState& state, const CaptureEnv& env, int slot, const QString& path,
                                 int formatCode, const LoadOptions& options)
{
    PhotoSlot* photo = env.photos.photo(slot);
    if (!photo)
        return platform::Fail(QStringLiteral("There is no photo slot %1.").arg(slot));
    BusyCursor busy(env.host);
    // The format code is checked before anything is read, so an unknown code fails without opening
    // the file.
    if (!platform::FileFormat::find(formatCode)) {
        photo->error = true;
        return platform::Fail(QStringLiteral("unknown picture format %1").arg(formatCode));
    }
    const platform::Status loaded = photo->image.load(path, static_cast<platform::FormatCode>(formatCode));
    if (!loaded) {
        photo->error = true;
        return loaded;
    }
    // The current source takes the loaded size whichever slot was loaded into.
    if (state.current) {
        state.current->picture.width = photo->image.width();
        state.current->picture.height = photo->image.height();
    }
    // During a batch print no display images are built.
    if (!options.keepDisplay && !state.batchPrinting)
        (void)MakeDisplayImages(photo->image, *state.display(slot), FittedDisplaySize(state, photo->image.image().size()));
    return {};
}

platform::Status SavePictureFile(PhotoState& state, const CaptureEnv& env, int slot, const QString& path,
                                 int formatCode)
{
    PhotoSlot* photo = env.photos.photo(slot);
    if (!photo)
        return platform::Fail(QStringLiteral("There is no photo slot %1.").arg(slot));
    if (!platform::FileFormat::find(formatCode)) {
        photo->error = true;
        return platform::Fail(QStringLiteral("unknown picture format %1").arg(formatCode));
    }
    const platform::Status saved =
        photo->image.save(path, static_cast<platform::FormatCode>(formatCode), {.jpegQuality = state.pictureQuality});
    if (!saved)
        photo->error = true;
    return saved;
}

bool IsPhotoBlack(const CaptureEnv& env)
{
    const PhotoSlot* photo = env.photos.currentPhoto();
    // No current slot counts as black.
    return !photo || photo->image.isBlack();
}

void FitCropRect(PhotoState& state, const CaptureEnv& env)
{
    PhotoSlot* photo = env.photos.currentPhoto();
    PhotoDisplay* display = state.display(env.photos.currentPhotoSlot);
    if (!photo || !display)
        return;
    // The source's picture size is preferred because TakePicture, ImportDib and LoadPictureFile
    // keep it up to date; the image's own size is used only without a current source.
    const QSize picture = state.current ? QSize(state.current->picture.width, state.current->picture.height)
                                        : photo->image.image().size();
    photo->crop = FitCrop(picture, display->frame);
    // Existing display images give the size the crop is scaled into; without them the size they
    // would get is computed instead.
    const QSize shown = display->display8.isNull() ? FittedDisplaySize(state, picture) : display->display8.image().size();
    display->displayCrop = ScaleCrop(photo->crop, picture, shown);
}

QSize FittedDisplaySize(const PhotoState& state, QSize picture)
{
    // An empty photo area falls back to the source's thumbnail size, e.g. 174x116 for a no-camera
    // source; with neither, expandedTo gives 1x1 so FittedSize never receives a zero area.
    QSize area = state.photoArea;
    if (area.isEmpty() && state.current)
        area = QSize(state.current->thumbnail.width, state.current->thumbnail.height);
    return FittedSize(picture, area.expandedTo(QSize(1, 1)));
}

platform::Status MakeDisplayImages(platform::ImageBuffer& capture, PhotoDisplay& display, QSize size)
{
    if (capture.isNull())
        return platform::Fail(QStringLiteral("no picture to show"));
    size = size.expandedTo(QSize(1, 1));
    // The working area uses inclusive right and bottom edges, e.g. a 384x256 picture gives {0, 0,
    // 383, 255}.
    capture.setWorkingArea({0, 0, capture.width() - 1, capture.height() - 1});
    // Reuses a buffer that already has the requested size and depth, and reallocates it otherwise.
    const auto ensure = [&size](platform::ImageBuffer& image, int bits) -> platform::Status {
        if (!image.isNull() && image.image().size() == size && image.bits() == bits)
            return {};
        return image.reallocate(size.width(), size.height(), bits);
    };
    // An 8-bit capture fills only display8 and leaves display24 as it was.
    if (capture.bits() == 8) {
        if (platform::Status made = ensure(display.display8, 8); !made)
            return made;
        return capture.resizeInto(display.display8);
    }
    if (platform::Status made = ensure(display.display24, 24); !made)
        return made;
    if (platform::Status made = ensure(display.display8, 8); !made)
        return made;
    // The 24-bit image must be filled before the palette reduction, which reads it to make
    // display8.
    if (platform::Status resized = capture.resizeInto(display.display24); !resized)
        return resized;
    return display.display24.reduceToPalette(display.display8);
}

void RefreshPictureQuality(PhotoState& state, const CaptureEnv& env, const QString& photoName)
{
    state.pictureQuality = env.programSettings.photoQuality(photoName);
}

} // namespace capture
