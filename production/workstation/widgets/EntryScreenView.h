#pragma once

#include "workstation/EntryPresenter.h"
#include "workstation/ScreenView.h"

#include <QWidget>

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ui {
class CardPreviewWidget;
}

namespace workstation {

class PhotoFrameWidget;

// The simple or the advanced data entry screen: the photo frame with the
// camera choice, the serial field, one captioned field per entry slot, the
// default "Next" button (and on the advanced screen the search buttons), and
// the live card preview. The commands are the presenter's.
class EntryScreenView : public QWidget, public CommandTarget, public FunctionKeyTarget, public PictureTarget {
    Q_OBJECT

public:
    static constexpr int FillDelayMs = 250;
    static constexpr int StartupDelayMs = 500;

    EntryScreenView(EntryScreen screen, WorkstationSession& session, EntryServices services,
                    QWidget* parent = nullptr);
    ~EntryScreenView() override;

    EntryPresenter& presenter() { return *m_presenter; }
    ui::CardPreviewWidget& preview() { return *m_preview; }

    // CommandTarget
    bool handles(Command command) const override;
    bool enabled(Command command) const override;
    void run(Command command) override;
    void refresh() override;
    bool leaveAllowed() override { return m_presenter->confirmLeave(); }
    // FunctionKeyTarget: the macro replaces the selection of the focused field.
    void functionKey(int key, int modifierCode) override;
    // PictureTarget
    void scannedPicture(const QImage& picture) override { m_presenter->scannedPicture(picture); }

signals:
    void commandsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct FieldRow {
        QLabel* caption = nullptr;
        QLineEdit* line = nullptr;
        QPlainTextEdit* lines = nullptr;
        QComboBox* choice = nullptr;   // a chip list's names (advanced screen)
        QWidget* editor() const;
    };

    QWidget* buildForm();
    QWidget* buildPhotoColumn();
    void buildFields();
    QWidget* makeEditor(FieldRow& row, int slot, const std::vector<ChipChoice>& chip, QWidget* parent);
    void showFields();
    void showPhoto();
    void showPreview();
    void focusField(int slot);
    void fieldEdited(int slot);
    void nextClicked();
    void copyPicture();
    void pastePicture();

    WorkstationSession& m_session;
    EntryScreen m_screen;
    EntryPresenter* m_presenter;
    std::vector<FieldRow> m_fields;
    QLineEdit* m_serial = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_searchFirst = nullptr;
    QPushButton* m_searchNext = nullptr;
    PhotoFrameWidget* m_photo = nullptr;
    QPushButton* m_cameraA = nullptr;
    QPushButton* m_cameraB = nullptr;
    ui::CardPreviewWidget* m_preview = nullptr;
    bool m_showing = false;
    bool m_macro = false;
};

} // namespace workstation
