/*
 * Supplies the fixed texts that the data entry commands show or ask through the reporter: one
 * function per message or title, each returning a constant string, except that the key-field
 * message and the serial field text depend on their argument.
 */
#include "workstation/EntryTexts.h"

#include "workstation/EntryPresenter.h"

namespace workstation {

// Formats the serial in decimal, zero-padded on the left to at least 8 digits (42 gives
// "00000042"); a longer serial keeps all its digits.
QString SerialFieldText(long long serial) { return QStringLiteral("%1").arg(serial, 8, 10, QLatin1Char('0')); }

QString SerialTooLargeText() { return QStringLiteral("Serial number selected too large\n\nChanging back to origional."); }

QString KeyFieldsText(KeyCheck check)
{
    switch (check) {
    case KeyCheck::SaveAndPrint: return QStringLiteral("All key fields must be entered\nbefore you can save and print.");
    case KeyCheck::Print: return QStringLiteral("All key fields must be entered\nbefore you can print.");
    // Save leaves the switch and gets the shared text below, as does any value outside the three
    // cases.
    case KeyCheck::Save: break;
    }
    return QStringLiteral("All key fields must be entered\nbefore you can save.");
}

QString PhotoStillProcessingText() { return QStringLiteral("Photo is still being processed."); }
QString FileProblemText() { return QStringLiteral("Problem attempting to file this card."); }
QString PrintProblemText() { return QStringLiteral("Problem attempting to print this card."); }
QString ChipNotEncodedText()
{
    return QStringLiteral("The Smart Card has not been encoded do you wish to encode the card?");
}
QString NotSavedQuestionText() { return QStringLiteral("This card hasn't been saved.\n\nDo you wish to save it?"); }
QString DiscardQuestionText() { return QStringLiteral("Are you sure you want to discard the current cards contents?"); }
QString BatchCompletedText() { return QStringLiteral("Batch upload completed."); }
QString BatchCancelledText() { return QStringLiteral("Batch upload cancelled."); }
QString NextInBatchQuestionText() { return QStringLiteral("Do you wish to retrieve the next card in the batch ?"); }
QString DatePickerTitle() { return QStringLiteral("Please select the date"); }

} // namespace workstation
