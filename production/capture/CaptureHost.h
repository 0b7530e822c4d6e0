#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace capture {

// One camera list of the camera selection: its entries in order, the one
// preselected, and the photo object's name above it.
struct CameraList {
    struct Entry {
        int kind;
        QString text;
    };
    QString caption;
    std::vector<Entry> entries;
    int selected = 0;   // index into entries
};

// The dialogs and the cursor of the photo commands. The window implements
// them; tests and the command line answer them.
class CaptureHost {
public:
    virtual ~CaptureHost() = default;

    // "Please select your camera" with one list: the kind of the entry
    // chosen with OK; nullopt when the dialog is closed otherwise.
    virtual std::optional<int> chooseCamera(const CameraList& list) = 0;
    // The same with two lists, for a card with two photo objects: the kinds
    // chosen in the upper and the lower list.
    virtual std::optional<std::pair<int, int>> chooseCameras(const CameraList& upper, const CameraList& lower) = 0;
    // The open-file dialog of the file source: an existing file, not
    // read-only; nullopt when cancelled. filter: "text|patterns|…" pairs.
    virtual std::optional<QString> choosePictureFile(const QString& filter) = 0;
    // The wait cursor, while a source is made or a picture file loads.
    virtual void setBusy(bool busy) { (void)busy; }
};

// The camera selection dialog's title.
inline QString CameraDialogTitle() { return QStringLiteral("Please select your camera"); }

} // namespace capture
