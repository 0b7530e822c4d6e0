#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace editor {

// The font names a design may use on this machine: the installed families
// and the names the platform shows through a stand-in (Arial, Times New Roman
// and Courier New through their metric-compatible Liberation fonts, MS Sans
// Serif through a sans font, and any substitution set on QFont). Names are
// compared without regard to case.
class FontCatalog {
public:
    explicit FontCatalog(const QStringList& families);
    // The families of QFontDatabase; needs a QGuiApplication.
    static FontCatalog Installed();

    bool canShow(const QString& fontName) const;

private:
    bool installed(const QString& family) const { return m_families.contains(family.toCaseFolded()); }

    QSet<QString> m_families;   // case-folded
};

} // namespace editor
