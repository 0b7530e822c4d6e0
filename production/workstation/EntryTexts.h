#pragma once

#include <QString>

namespace workstation {

enum class KeyCheck;

// The serial field's text: eight digits.
QString SerialFieldText(long long serial);

QString SerialTooLargeText();       // "Serial number selected too large\n\nChanging back to origional."
QString KeyFieldsText(KeyCheck check);
QString PhotoStillProcessingText(); // "Photo is still being processed."
QString FileProblemText();          // "Problem attempting to file this card."
QString PrintProblemText();         // "Problem attempting to print this card."
QString ChipNotEncodedText();
QString NotSavedQuestionText();     // "This card hasn't been saved.\n\nDo you wish to save it?"
QString DiscardQuestionText();      // "Are you sure you want to discard the current cards contents?"
QString BatchCompletedText();       // "Batch upload completed."
QString BatchCancelledText();       // "Batch upload cancelled."
QString NextInBatchQuestionText();  // "Do you wish to retrieve the next card in the batch ?"
QString DatePickerTitle();          // "Please select the date"

} // namespace workstation
