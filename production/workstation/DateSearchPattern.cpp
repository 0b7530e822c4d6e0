#include "workstation/DateSearchPattern.h"

namespace workstation {

QString DateSearchPattern(const DateChoice& choice)
{
    QString text;
    text += choice.month ? QString::asprintf("%02d,", *choice.month) : QStringLiteral("??,");
    text += choice.day ? QString::asprintf("%02d,", *choice.day) : QStringLiteral("??,");
    text += choice.year ? QString::asprintf("%04d", *choice.year) : QStringLiteral("????");
    return text;
}

} // namespace workstation
