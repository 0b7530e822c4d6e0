#pragma once

#include <QString>

#include <optional>

namespace workstation {

// The "Select date" dialog's choice: month 1–12, day 1–31, year; an empty
// part is "Any".
struct DateChoice {
    std::optional<int> month;
    std::optional<int> day;
    std::optional<int> year;
};

// The search text for the card date in its stored form "MM,DD,YYYY": "??,"
// for any month or day, "????" for any year ("03,??,2001").
QString DateSearchPattern(const DateChoice& choice);

} // namespace workstation
