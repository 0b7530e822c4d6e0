/*
 * Converts object kinds to and from the designer's lowercase names and builds each kind's default
 * property record.
 */
#include "editor/DesignObject.h"

namespace editor {

namespace {
// Indexed by int(kind), so it must follow ObjectKind's order: Stripe, the eighth kind, maps to
// "magstripe" and Date maps to "datespecial".
const char* const KindStrings[ObjectKindCount] = {
    "label", "user", "photo", "signature", "graphic", "shape", "barcode", "magstripe", "chip", "serial",
    "datespecial", "thumb",
};
} // namespace

QString KindString(ObjectKind kind) { return QString::fromLatin1(KindStrings[int(kind)]); }

// The match is exact and case-sensitive; on failure *kind is left unchanged.
bool KindFromString(const QString& text, ObjectKind* kind)
{
    for (int i = 0; i < ObjectKindCount; ++i)
        if (text == QLatin1String(KindStrings[i])) {
            *kind = ObjectKind(i);
            return true;
        }
    return false;
}

ObjectProps DefaultProps(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::Label: return LabelProps{};
    case ObjectKind::User: return UserProps{};
    case ObjectKind::Photo: return PhotoProps{};
    case ObjectKind::Signature: return SignatureProps{};
    case ObjectKind::Graphic: return GraphicProps{};
    case ObjectKind::Shape: return ShapeProps{};
    case ObjectKind::Barcode: return BarcodeProps{};
    case ObjectKind::Stripe: return StripeProps{};
    case ObjectKind::Chip: return ChipProps{};
    case ObjectKind::Serial: return SerialProps{};
    case ObjectKind::Date: return DateProps{};
    // Thumb, like any value outside the enumerators, falls through to ThumbProps.
    case ObjectKind::Thumb: break;
    }
    return ThumbProps{};
}

} // namespace editor
