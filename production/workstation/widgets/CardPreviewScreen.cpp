/*
 * Shows one record at a time from the CardPreviewBrowser member: a read-only serial field, a form
 * of caption and value rows, and a photo frame with up to two slot buttons. The constructor builds
 * the widgets, wires them to the browser, opens it and shows the first record. Previous and Next
 * ask the browser to move and redraw only when it reports a move. Choosing a slot redraws only the
 * photo. Leaving is handed to the closed callback.
 */
#include "workstation/widgets/CardPreviewScreen.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace workstation {

// Paints the shown photo by the placement rule; a dark frame when empty.
class PhotoFrame : public QWidget {
public:
    explicit PhotoFrame(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("photoFrame"));
        // The size is fixed at 300 by 260. PhotoPlacement fits the image size inside it to give
        // the painted rectangle.
        setFixedSize(300, 260);
    }
    void setImage(const QImage& image)
    {
        m_image = image;
        update();
    }

protected:
    // The rectangle is filled with the Mid colour before the image is drawn, so an empty frame
    // still shows. The outline is shrunk by one pixel on the right and bottom so it stays inside
    // the rectangle.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect place = PhotoPlacement(size(), m_image.size());
        painter.fillRect(place, palette().color(QPalette::Mid));
        if (!m_image.isNull())
            painter.drawImage(place, m_image);
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawRect(place.adjusted(0, 0, -1, -1));
    }

private:
    QImage m_image;
};

CardPreviewScreen::CardPreviewScreen(WorkstationSession& session, std::function<void()> closed, QWidget* parent)
    : QWidget(parent)
    , m_browser(session)
    , m_closed(std::move(closed))
{
    setObjectName(QStringLiteral("cardPreview"));
    auto* outer = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto* previous = new QPushButton(tr("&Previous"), this);
    previous->setObjectName(QStringLiteral("previous"));
    auto* next = new QPushButton(tr("&Next"), this);
    next->setObjectName(QStringLiteral("next"));
    auto* back = new QPushButton(tr("&Database screen"), this);
    back->setObjectName(QStringLiteral("close"));
    bar->addWidget(previous);
    bar->addWidget(next);
    bar->addStretch(1);
    bar->addWidget(back);
    outer->addLayout(bar);

    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* serialRow = new QFormLayout;
    m_serial = new QLineEdit(this);
    m_serial->setObjectName(QStringLiteral("serial"));
    m_serial->setReadOnly(true);
    serialRow->addRow(tr("Serial #"), m_serial);
    left->addLayout(serialRow);
    auto* fieldsBox = new QGroupBox(tr("Card details"), this);
    m_fields = new QFormLayout(fieldsBox);
    left->addWidget(fieldsBox);
    left->addStretch(1);
    body->addLayout(left, 3);

    auto* right = new QVBoxLayout;
    m_photo = new PhotoFrame(this);
    right->addWidget(m_photo);
    m_photoButtons = new QButtonGroup(this);
    auto* photoRow = new QHBoxLayout;
    // Both slot buttons are always made. A button is visible only when its slot is within
    // photoObjects, and both are enabled only when there are exactly two photo objects. So with
    // one object its button shows but is disabled, and with none neither shows. The button ids are
    // the slot numbers, so idClicked passes the slot straight through.
    for (int slot = 1; slot <= 2; ++slot) {
        auto* button = new QRadioButton(m_browser.photoCaption(slot), this);
        button->setObjectName(QStringLiteral("photo%1").arg(slot));
        button->setVisible(slot <= m_browser.photoObjects());
        button->setEnabled(m_browser.photoObjects() == 2);
        m_photoButtons->addButton(button, slot);
        photoRow->addWidget(button);
    }
    // button() returns null for an id not in the group, for example a shown photo of 0, and then
    // no button is checked.
    if (auto* shown = m_photoButtons->button(m_browser.shownPhoto()))
        shown->setChecked(true);
    right->addLayout(photoRow);
    right->addStretch(1);
    // The frame is hidden when the card has no photo objects.
    m_photo->setVisible(m_browser.photoObjects() > 0);
    body->addLayout(right, 2);
    outer->addLayout(body, 1);

    connect(previous, &QPushButton::clicked, this, [this] {
        // When previous() returns false, the screen is not redrawn.
        if (m_browser.previous())
            showRecord();
    });
    connect(next, &QPushButton::clicked, this, [this] {
        if (m_browser.next())
            showRecord();
    });
    connect(back, &QPushButton::clicked, this, [this] {
        if (m_closed)
            m_closed();
    });
    // After asking for the slot, the image is read back through shownPhoto() rather than the
    // clicked slot, so it follows whatever slot the browser kept.
    connect(m_photoButtons, &QButtonGroup::idClicked, this, [this](int slot) {
        m_browser.showPhoto(slot);
        m_photo->setImage(m_browser.photo(m_browser.shownPhoto()));
    });
    // open() must run before the first showRecord(), which reads the browser's current record.
    m_browser.open();
    showRecord();
}

void CardPreviewScreen::showRecord()
{
    m_serial->setText(m_browser.serialText());
    // The rows are removed and rebuilt on every record, so any number of fields and any mix of
    // single-line and multi-line values works. QFormLayout::removeRow also deletes the row's
    // widgets.
    while (m_fields->rowCount() > 0)
        m_fields->removeRow(0);
    for (const PreviewField& field : m_browser.fields()) {
        QWidget* value = nullptr;
        if (field.multiLine) {
            auto* text = new QPlainTextEdit(field.value, this);
            text->setReadOnly(true);
            // A multi-line value gets a read-only text box at most three lines plus 12 pixels
            // high.
            text->setMaximumHeight(text->fontMetrics().height() * 3 + 12);
            value = text;
        } else {
            auto* line = new QLineEdit(field.value, this);
            line->setReadOnly(true);
            value = line;
        }
        m_fields->addRow(field.caption, value);
    }
    m_photo->setImage(m_browser.photo(m_browser.shownPhoto()));
}

} // namespace workstation
