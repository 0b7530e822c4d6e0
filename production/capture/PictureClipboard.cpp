/*
 * Copies a photo slot's capture image to the system clipboard, and fails with a message when the
 * slot holds no picture.
 */
#include "capture/PictureClipboard.h"

#include <QClipboard>

namespace capture {

platform::Status CopyPictureToClipboard(const cardstore::PhotoSlot& slot, QClipboard& clipboard)
{
    if (slot.image.isNull())
        return platform::Fail(QStringLiteral("There is no picture to copy."));
    clipboard.setImage(slot.image.image());
    return {};
}

} // namespace capture
