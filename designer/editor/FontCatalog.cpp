#include "editor/FontCatalog.h"

#include <QFont>
#include <QFontDatabase>

#include <utility>

namespace editor {

namespace {

// Names the platform draws with a stand-in family, and the stand-ins it
// accepts, best first.
QStringList StandIns(const QString& fontName)
{
    // Keys are lowercase because they are compared with the case-folded input.
    static const std::pair<const char*, QStringList> table[] = {
        {"arial", {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")}},
        {"times new roman", {QStringLiteral("Liberation Serif"), QStringLiteral("Tinos")}},
        {"courier new", {QStringLiteral("Liberation Mono"), QStringLiteral("Cousine")}},
        {"ms sans serif", {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans"), QStringLiteral("Nimbus Sans")}},
    };
    // Trims and case-folds, so "  Arial " matches the "arial" row.
    const QString folded = fontName.trimmed().toCaseFolded();
    for (const auto& [name, families] : table)
        if (folded == QLatin1String(name))
            return families;
    return {};
}

} // namespace

// Names that differ only in case collapse to one entry.
FontCatalog::FontCatalog(const QStringList& families)
{
    for (const auto& f : families)
        m_families.insert(f.toCaseFolded());
}

FontCatalog FontCatalog::Installed()
{
    return FontCatalog(QFontDatabase::families());
}

bool FontCatalog::canShow(const QString& fontName) const
{
    if (installed(fontName.trimmed()))
        return true;
    for (const auto& family : StandIns(fontName) + QFont::substitutes(fontName.trimmed()))
        if (installed(family))
            return true;
    return false;
}

} // namespace editor
