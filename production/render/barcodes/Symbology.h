#pragma once

#include <QString>

namespace render {

// BARTYPE codes that the preparation and the validation treat specially.
namespace Symbology {
constexpr int Ean13 = 0;
constexpr int Ean8 = 1;
constexpr int UpcA = 4;
constexpr int UpcE = 5;
constexpr int Code39 = 8;
constexpr int I2of5 = 12;
constexpr int ThreeOf9 = 13;
constexpr int Codabar = 16;
constexpr int ExtCode39 = 18;
constexpr int PostNetA = 28;
constexpr int CodabarTerrell = 38;
constexpr int CodabarHp = 39;
constexpr int PlesseyUk = 40;
} // namespace Symbology

// The symbology's name as the designer lists it ("EAN13", "Codabar HP");
// codes without a name give "type <code>".
QString SymbologyName(int type);

} // namespace render
