#pragma once

#include "platform/scanner/ScannerConnection.h"
#include "platform/scanner/ScannerHost.h"

#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace workstation {

// The frame's one scanner connection: made with the main window, opened once
// the window is up, closed with it. A data entry screen asks the frame for
// the connection to send its source selection and acquisition requests; the
// picture of an acquisition goes to the screen the frame has named as its
// receiver when it arrives.
class FrameScanner : public platform::ScannerHost {
public:
    // The window's part of the connection.
    struct Window {
        std::function<void(bool enabled)> setEnabled;
        std::function<void()> raise;
        // The devices to choose from and the remembered default; nullopt:
        // cancelled.
        std::function<std::optional<QString>(const std::vector<platform::ScannerDevice>&, const QString& current)>
            chooseSource;
        // After each acquisition that started, its picture handed on.
        std::function<void()> acquisitionEnded;
    };
    using Receiver = std::function<void(const QImage& picture)>;

    FrameScanner(std::unique_ptr<platform::ScannerManager> manager, platform::Reporter& reporter,
                 const QString& programIni, Window window);

    platform::ScannerConnection& connection() { return m_connection; }
    // Opens the source manager when the machine has one; without it the
    // program runs without a scanner.
    void startUp() { m_connection.StartUp(); }
    // Where delivered pictures go (the data entry screen shown); an empty
    // receiver drops them.
    void setReceiver(Receiver receiver) { m_receiver = std::move(receiver); }

    void setWindowEnabled(bool enabled) override;
    std::optional<QString> chooseSource(const std::vector<platform::ScannerDevice>& devices,
                                        const QString& current) override;
    void deliverPicture(const QImage& picture) override;
    void acquisitionEnded(platform::AcquisitionEnd end) override;
    void raiseWindow() override;

private:
    Window m_window;
    Receiver m_receiver;
    platform::ScannerConnection m_connection;   // last: it calls back into the members above
};

} // namespace workstation
