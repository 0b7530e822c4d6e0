/*
 * Offers the found scanner devices in a selection dialog, each labelled by its description with
 * the name in brackets (or by the name alone), and returns the chosen device's name.
 */
#include "capture/widgets/ScannerSourceDialog.h"

#include <QInputDialog>
#include <QStringList>

namespace capture {

std::optional<QString> ChooseScannerSource(QWidget* parent, const std::vector<platform::ScannerDevice>& devices,
                                           const QString& current)
{
    if (devices.empty())
        return std::nullopt;
    QStringList items;
    int selected = 0;
    for (const platform::ScannerDevice& device : devices) {
        // The device whose name equals the current default is preselected; with no match the first
        // stays selected.
        if (device.name == current)
            selected = static_cast<int>(items.size());
        const QString description = device.description();
        items << (description.isEmpty() ? device.name : description + QStringLiteral(" (") + device.name + QLatin1Char(')'));
    }
    bool ok = false;
    const QString chosen = QInputDialog::getItem(parent, QObject::tr("Select Source"), QObject::tr("Sources:"), items,
                                                 selected, false, &ok);
    if (!ok)
        return std::nullopt;
    // The chosen label is mapped back by its position; of two devices with identical labels, the
    // first is returned.
    return devices[static_cast<size_t>(items.indexOf(chosen))].name;
}

} // namespace capture
