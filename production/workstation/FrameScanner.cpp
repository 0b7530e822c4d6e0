/*
 * Forwards the scanner connection's host callbacks to the window's handlers and to the current
 * picture receiver. Any handler left empty is skipped, so a frame built without one of them
 * ignores that callback.
 */
#include "workstation/FrameScanner.h"

namespace workstation {

// m_window is moved in before m_connection is built, because the connection is the last member and
// is given *this to call back into.
FrameScanner::FrameScanner(std::unique_ptr<platform::ScannerManager> manager, platform::Reporter& reporter,
                           const QString& programIni, Window window)
    : m_window(std::move(window))
    , m_connection(std::move(manager), *this, reporter, programIni)
{
}

void FrameScanner::setWindowEnabled(bool enabled)
{
    if (m_window.setEnabled)
        m_window.setEnabled(enabled);
}

std::optional<QString> FrameScanner::chooseSource(const std::vector<platform::ScannerDevice>& devices,
                                                  const QString& current)
{
    // An empty chooser answers nullopt, which counts as a cancelled choice.
    return m_window.chooseSource ? m_window.chooseSource(devices, current) : std::nullopt;
}

void FrameScanner::deliverPicture(const QImage& picture)
{
    if (m_receiver)
        m_receiver(picture);
}

void FrameScanner::acquisitionEnded(platform::AcquisitionEnd)
{
    if (m_window.acquisitionEnded)
        m_window.acquisitionEnded();
}

void FrameScanner::raiseWindow()
{
    if (m_window.raise)
        m_window.raise();
}

} // namespace workstation
