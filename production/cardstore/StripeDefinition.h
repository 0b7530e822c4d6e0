#pragma once

#include <QChar>
#include <QString>

#include <array>

namespace cardstore {

// The magnetic stripe object's CONTENT: a coercivity letter, ":", then twelve
// entries "T1,p,p,p,T2,p,p,p,T3,p,p,p" of a kind letter and a number. Read as
// the scanf pattern "%c:%c%d,%c%d,…" would: reading stops at the first text
// that does not fit, and parts not supplied count as "X" 0.
struct StripeDefinition {
    struct Part {
        QChar kind = QLatin1Char('X');
        int number = 0;
    };

    QChar coercivity = QLatin1Char('L');
    std::array<std::array<Part, 3>, 3> tracks;   // [track 0..2][part 0..2]

    static StripeDefinition Parse(const QString& content);
};

} // namespace cardstore
