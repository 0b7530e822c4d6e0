#pragma once

#include "platform/core/Result.h"

#include <QChar>
#include <QString>

namespace render {

// Barcode data made ready for the symbology.
struct PreparedBarcode {
    // Code 39 and 3 of 9 upper-cased, Plessey UK upper-cased; the Codabar
    // types as "^" + start + stop + data ("^%c%c%s"), Terrell and HP with
    // their check digit appended; anything else unchanged.
    QString text;
    // The symbology's own check digit is to be added when drawing: forced
    // on for EAN13, EAN-8, UPC-A, UPC-E and PostNet type A, cleared for
    // Terrell and HP (whose digit is already in text), else as asked.
    bool checkDigit = false;
};

// Prepares data for the symbology `type` (BARTYPE). Terrell data is cut to
// the 11 characters its digit covers. Fails, with the operator's message, for
// Terrell or HP data that their check digit cannot be computed for (a
// character other than 0-9).
platform::Result<PreparedBarcode> PrepareBarcode(int type, const QString& data, bool checkDigit,
                                                 QChar start, QChar stop);

// Terrell: the data is cut to 11 characters and a digit appended, computed
// from all but the last of them (odd positions doubled, 16 counting 1 and 18
// counting 3; sum mod 16 picks from 0 5 4 3 2 1 0 9 8 7 6 5 4 3 2 1).
// 5555 → 55557. Fails, leaving data unchanged, unless it is all digits.
platform::Status TerrellCheckDigit(QString& data);

// HP: over the first 13 characters at most, odd positions doubled less 9
// above 9; (10 − sum mod 10) mod 10 is appended. 1234 → 12346. Fails,
// leaving data unchanged, unless it is all digits.
platform::Status HpCheckDigit(QString& data);

} // namespace render
