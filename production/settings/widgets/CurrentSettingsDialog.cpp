/*
 * Shows a read-only summary of the session's current settings above two edits for the serial start
 * and increment, prefilled from the session card's serial values. The edited texts go to the
 * session only when OK is pressed. Closing the dialog any other way leaves the session unchanged.
 */
#include "settings/widgets/CurrentSettingsDialog.h"

#include "workstation/LiteOptions.h"
#include "workstation/WorkstationSession.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace settings {

CurrentSettingsDialog::CurrentSettingsDialog(workstation::WorkstationSession& session, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Current settings"));
    auto* text = new QPlainTextEdit(workstation::CurrentSettingsText(session), this);
    text->setObjectName(QStringLiteral("summary"));
    text->setReadOnly(true);
    auto* start = new QLineEdit(workstation::SerialText(session.card().serial.start), this);
    auto* inc = new QLineEdit(workstation::SerialText(session.card().serial.inc), this);
    start->setObjectName(QStringLiteral("serialStart"));
    inc->setObjectName(QStringLiteral("increment"));
    // Both edits use the same length cap as the serial fields on the Lite options page.
    for (QLineEdit* edit : {start, inc})
        edit->setMaxLength(workstation::SerialEditLength);
    auto* form = new QFormLayout;
    form->addRow(tr("Serial &start:"), start);
    form->addRow(tr("&Increment:"), inc);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // The lambda holds the session by reference, so the session must outlive the dialog. The texts
    // reach applySerialTexts before accept() closes it.
    connect(buttons, &QDialogButtonBox::accepted, this, [this, &session, start, inc] {
        session.applySerialTexts(start->text(), inc->text());
        accept();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

} // namespace settings
