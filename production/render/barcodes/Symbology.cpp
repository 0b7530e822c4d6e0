/*
 * Turns a BARTYPE code into the name the designer lists, by indexing a fixed table with the code.
 */
#include "render/barcodes/Symbology.h"

#include <array>

namespace render {

QString SymbologyName(int type)
{
    // The code is the index, so each name must stay at the position equal to its code. The array
    // size fixes the named range at 0 to 50.
    static const std::array<const char*, 51> names = {
        "EAN13", "EAN-8", "EAN13+2", "EAN13+5", "UPC-A", "UPC-E", "ITF-14", "ITF-6",
        "Code 39", "Code 128", "EAN-128", "2 of 5", "I-2 of 5", "3 of 9", "Code B", "Code 11",
        "Codabar", "MSI", "Ext. Code 39", "UPCA+2", "UPCA+5", "EAN8+2", "EAN8+5", "UPCE+2",
        "UPCE+5", "Telepen numeric", "Telepen ASCII", "Telepen begin numeric end", "PostNet type A",
        "PostNet type C", "PostNet type C'", "FIM A", "FIM B", "FIM C", "RM4SCC", "4-State",
        "Code 93", "Ex Code 93", "Codabar Terrell", "Codabar HP", "Plessey UK",
        "MSI Plessey - mod 11", "MSI Plessey - mod 10", "", "", "", "", "", "", "", "PU-Telepen",
    };
    // Codes outside the table, and the unnamed slots 43 to 49, fall back to "type <code>"; for
    // example, 45 gives "type 45".
    if (type >= 0 && type < int(names.size()) && names[type][0] != '\0')
        return QString::fromLatin1(names[type]);
    return QStringLiteral("type %1").arg(type);
}

} // namespace render
