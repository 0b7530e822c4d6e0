#pragma once

#include <QString>

// Serial numbers as they are shown, printed and encoded.
namespace render {

// "%08lu": screens, messages, barcodes without prefix (1234 → "00001234").
// The serial is taken as an unsigned 32-bit number (-1 → "4294967295").
QString SerialText(long long serial);

// The serial number object: n digits (1 to 10; values outside are taken as
// the nearer bound) zero-padded, "%0<n>ld"; a longer serial is not cut, and
// a negative serial keeps its sign in front of the zeros.
QString SerialObjectText(long long serial, int digits);

// Digits of a serial number object from its CONTENT, read as its leading
// whole number ("7x" → 7): no number, 0 or less → 8, more than 10 → 10.
int SerialObjectDigits(const QString& content);

// "%d%08lu": prefix then the serial in eight digits.
QString PrefixedSerialText(int prefix, long long serial);

// Zeros in front of text to make at least width characters ("%0<w>d" style
// padding of numeric barcode data and stripe fields); longer text is kept.
QString ZeroPadded(const QString& digits, int width);

} // namespace render
