#pragma once

#include "workstation/DateSearchPattern.h"

#include <QDate>
#include <QDialog>

class QCheckBox;
class QComboBox;
class QSpinBox;

namespace workstation {

// "Select date": a month, a day and a year, each with its "Any" box.
class DateSearchDialog : public QDialog {
    Q_OBJECT

public:
    explicit DateSearchDialog(QWidget* parent = nullptr, const QDate& today = QDate::currentDate());
    DateChoice choice() const;

private:
    QComboBox* m_month;
    QSpinBox* m_day;
    QSpinBox* m_year;
    QCheckBox* m_anyMonth;
    QCheckBox* m_anyDay;
    QCheckBox* m_anyYear;
};

} // namespace workstation
