/*
 * Builds the camera choice dialog, one captioned list per camera list, and maps each list's
 * current row back to a source kind. The widget capture host runs it for one or two photo objects,
 * opens the file dialog for pictures and switches the wait cursor. FileDialogFilter turns the
 * program's "text|patterns|" filter string into Qt's ";;" form.
 */
#include "capture/widgets/CameraChoiceDialog.h"

#include "capture/PhotoSource.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace capture {

CameraChoiceDialog::CameraChoiceDialog(const std::vector<CameraList>& lists, QWidget* parent)
    : QDialog(parent)
    , m_lists(lists)
{
    setWindowTitle(CameraDialogTitle());
    auto* layout = new QVBoxLayout(this);
    for (size_t i = 0; i < m_lists.size(); ++i) {
        const CameraList& list = m_lists[i];
        auto* view = new QListWidget(this);
        view->setObjectName(QStringLiteral("cameraList%1").arg(i + 1));
        for (const auto& entry : list.entries)
            view->addItem(entry.text);
        view->setCurrentRow(list.selected);
        // Sizes each list to show all its entries without scrolling: row height times entry count,
        // plus both frame edges and 4 pixels. For example, 3 rows of 16 with a frame of 1 give 48
        // + 2 + 4 = 54.
        view->setFixedHeight(view->sizeHintForRow(0) * static_cast<int>(list.entries.size()) + 2 * view->frameWidth() + 4);
        auto* caption = new QLabel(list.caption, this);
        caption->setBuddy(view);
        layout->addWidget(caption);
        layout->addWidget(view);
        // A double click accepts the dialog, so a double-clicked entry is chosen without pressing
        // OK.
        connect(view, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
        m_views.push_back(view);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

std::vector<int> CameraChoiceDialog::chosenKinds() const
{
    std::vector<int> kinds;
    for (size_t i = 0; i < m_views.size(); ++i) {
        const int row = m_views[i]->currentRow();
        const auto& entries = m_lists[i].entries;
        // A list with no current row, or a row past its entries, counts as No Camera.
        kinds.push_back(row >= 0 && row < static_cast<int>(entries.size()) ? entries[static_cast<size_t>(row)].kind
                                                                           : SourceKind::NoCamera);
    }
    return kinds;
}

std::optional<int> WidgetCaptureHost::chooseCamera(const CameraList& list)
{
    CameraChoiceDialog dialog({list}, m_parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The dialog was built from exactly one list, so chosenKinds has exactly one element.
    return dialog.chosenKinds().front();
}

std::optional<std::pair<int, int>> WidgetCaptureHost::chooseCameras(const CameraList& upper, const CameraList& lower)
{
    CameraChoiceDialog dialog({upper, lower}, m_parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const auto kinds = dialog.chosenKinds();
    // Two lists were given, so kinds holds the upper choice first and the lower second.
    return std::make_pair(kinds[0], kinds[1]);
}

std::optional<QString> WidgetCaptureHost::choosePictureFile(const QString& filter)
{
    const QString path = QFileDialog::getOpenFileName(m_parent, QObject::tr("Open picture"), QString(),
                                                      FileDialogFilter(filter));
    // A cancelled dialog gives an empty path; a path that is not an existing regular file is
    // refused as well.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return std::nullopt;
    return path;
}

// Each true pushes a wait cursor onto Qt's override stack and each false pops one, so calls must
// come in pairs.
void WidgetCaptureHost::setBusy(bool busy)
{
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

QString FileDialogFilter(const QString& pairs)
{
    const QStringList parts = pairs.split(QLatin1Char('|'));
    QStringList filters;
    // Pieces are read two at a time. A trailing lone piece, such as the empty one after the last
    // '|', is dropped, and a pair with empty text is skipped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            continue;
        // Qt separates patterns with blanks, so "*.bmp;*.jpg" becomes "*.bmp *.jpg".
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // The text may already show its patterns in brackets.
        filters << (parts[i].contains(QLatin1Char('(')) ? parts[i].section(QLatin1Char('('), 0, 0).trimmed()
                                                         : parts[i])
                           + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    // For example, "Common Files (*.bmp;*.jpg)|*.bmp;*.jpg|TIFF files (*.TIF)|*.tif|" becomes
    // "Common Files (*.bmp *.jpg);;TIFF files (*.tif)".
    return filters.join(QStringLiteral(";;"));
}

} // namespace capture
