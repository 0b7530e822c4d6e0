#pragma once

namespace capture {
struct PhotoState;
}

namespace workstation {

// The frame's scanner connection as the data entry screens' photo commands
// use it. An acquisition runs without blocking; its picture comes back
// through the shown screen (EntryPresenter::scannedPicture).
class PhotoScanner {
public:
    virtual ~PhotoScanner() = default;
    // An acquisition runs: the photo commands, Save on the simple screen and
    // Save & print wait for its picture.
    virtual bool busy() const = 0;
    // The photo command for the current scanner source: the device chosen
    // first while the source names none, then the acquisition started.
    virtual void acquire(capture::PhotoState& photos) = 0;
};

} // namespace workstation
