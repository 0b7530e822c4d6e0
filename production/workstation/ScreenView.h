#pragma once

#include "workstation/Screens.h"

class QImage;

// What a screen's view may offer the frame besides being shown.
namespace workstation {

// A data entry view receives the function keys: key 1 to 12 and the
// modifier code (16 Shift, 17 Ctrl, 33 both, 0 neither).
class FunctionKeyTarget {
public:
    virtual ~FunctionKeyTarget() = default;
    virtual void functionKey(int key, int modifierCode) = 0;
};

// A data entry view takes the pictures the scanner delivers.
class PictureTarget {
public:
    virtual ~PictureTarget() = default;
    virtual void scannedPicture(const QImage& picture) = 0;
};

// A view that runs commands of its screen (the frame enables the toolbar
// buttons it handles and passes their clicks on).
class CommandTarget {
public:
    virtual ~CommandTarget() = default;
    virtual bool handles(Command command) const = 0;
    // Whether a handled command can run now.
    virtual bool enabled(Command command) const
    {
        (void)command;
        return true;
    }
    virtual void run(Command command) = 0;
    // The frame asks the shown view to read the session again (after the
    // options sheet).
    virtual void refresh() {}
    // Before the program closes: false keeps it open (the view asked).
    virtual bool leaveAllowed() { return true; }
};

} // namespace workstation
