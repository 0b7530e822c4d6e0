#pragma once

#include "platform/scanner/ScannerManager.h"

#include <QString>

#include <optional>
#include <vector>

class QWidget;

namespace capture {

// "Select Source": the scanner devices found, by description, the current
// default selected (else the first). The device name chosen; nullopt when
// cancelled or when there is no device.
std::optional<QString> ChooseScannerSource(QWidget* parent, const std::vector<platform::ScannerDevice>& devices,
                                           const QString& current);

} // namespace capture
