#pragma once

#include "workstation/CardPreviewBrowser.h"

#include <QWidget>

#include <functional>

class QButtonGroup;
class QFormLayout;
class QLineEdit;

namespace workstation {

class PhotoFrame;

// The card preview: the serial, captions and values and the photos of the
// records chosen on the database screen, Previous and Next through them.
class CardPreviewScreen : public QWidget {
    Q_OBJECT

public:
    CardPreviewScreen(WorkstationSession& session, std::function<void()> closed, QWidget* parent = nullptr);

    CardPreviewBrowser& browser() { return m_browser; }

private:
    void showRecord();

    CardPreviewBrowser m_browser;
    std::function<void()> m_closed;
    QLineEdit* m_serial;
    QFormLayout* m_fields;
    PhotoFrame* m_photo;
    QButtonGroup* m_photoButtons;
};

} // namespace workstation
