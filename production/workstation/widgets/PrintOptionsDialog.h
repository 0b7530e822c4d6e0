#pragma once

#include "workstation/BatchPrintOptions.h"

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QSpinBox;

namespace workstation {

// The print options of the database screen: which cards, the typical print
// time and the pause interval.
class PrintOptionsDialog : public QDialog {
    Q_OBJECT

public:
    PrintOptionsDialog(const BatchPrintOptions& defaults, std::vector<MatchField> fields, bool rowsSelected,
                       QWidget* parent = nullptr);
    BatchPrintOptions options() const;

private:
    std::vector<MatchField> m_fields;
    QButtonGroup* m_cards;
    QLineEdit* m_from;
    QLineEdit* m_to;
    QComboBox* m_field;
    QLineEdit* m_match;
    QSpinBox* m_time;
    QSpinBox* m_pause;
};

} // namespace workstation
