#pragma once

#include "capture/CaptureHost.h"

#include <QDialog>

#include <vector>

class QListWidget;

namespace capture {

// "Please select your camera": one camera list per photo object of the card
// (one or two), each under the photo object's name, and OK.
class CameraChoiceDialog : public QDialog {
    Q_OBJECT

public:
    CameraChoiceDialog(const std::vector<CameraList>& lists, QWidget* parent = nullptr);

    // The kind chosen in each list, in order.
    std::vector<int> chosenKinds() const;

private:
    std::vector<CameraList> m_lists;
    std::vector<QListWidget*> m_views;
};

// The capture dialogs of the window: camera choice, picture file and the
// wait cursor.
class WidgetCaptureHost : public CaptureHost {
public:
    explicit WidgetCaptureHost(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }

    std::optional<int> chooseCamera(const CameraList& list) override;
    std::optional<std::pair<int, int>> chooseCameras(const CameraList& upper, const CameraList& lower) override;
    std::optional<QString> choosePictureFile(const QString& filter) override;
    void setBusy(bool busy) override;

private:
    QWidget* m_parent;
};

// A filter of "text|patterns|" pairs in the file dialog's form
// ("text (patterns);;…").
QString FileDialogFilter(const QString& pairs);

} // namespace capture
