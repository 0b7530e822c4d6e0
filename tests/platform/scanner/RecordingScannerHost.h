/*
 * A test double for the scanner host that records each call the connection makes to it: window
 * enable states, offered devices, delivered pictures, acquisition ends and window raises. It
 * answers chooseSource with whatever the test stored in answer. Tests read the public fields
 * afterwards, and nothing is cleared unless a test clears it.
 */
#pragma once

#include "platform/scanner/ScannerHost.h"

#include <QImage>
#include <QStringList>

#include <optional>
#include <vector>

namespace testsupport {

// Keeps what the connection tells the window and answers the selection as
// told.
class RecordingScannerHost : public platform::ScannerHost {
public:
    std::optional<QString> answer;              // the selection's answer
    std::vector<platform::ScannerDevice> offered;
    QString offeredCurrent;
    int selections = 0;
    std::vector<bool> windowStates;             // every enable (true) / disable (false)
    std::vector<QImage> pictures;
    std::vector<platform::AcquisitionEnd> ends;
    int raised = 0;

    void setWindowEnabled(bool enabled) override { windowStates.push_back(enabled); }
    std::optional<QString> chooseSource(const std::vector<platform::ScannerDevice>& devices,
                                        const QString& current) override
    {
        // Counts selections and keeps the latest offer, so a test can check both what was shown
        // and how often.
        ++selections;
        offered = devices;
        offeredCurrent = current;
        return answer;
    }
    void deliverPicture(const QImage& picture) override { pictures.push_back(picture); }
    void acquisitionEnded(platform::AcquisitionEnd end) override { ends.push_back(end); }
    void raiseWindow() override { ++raised; }

    // With nothing recorded the window counts as enabled; otherwise the last recorded state
    // decides.
    bool windowEnabled() const { return windowStates.empty() || windowStates.back(); }
};

} // namespace testsupport
