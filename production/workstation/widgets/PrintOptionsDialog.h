#pragma once

#include "workstation/BatchPrintOptions.h"

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QSpinBox;

namespace workstation {

// The print options of a batch: which cards, the typical print time and the
// pause interval. The database screen offers every choice of cards; the
// interface screen's "Import print options" all or the selected cards, all
// checked at start.
class PrintOptionsDialog : public QDialog {
    Q_OBJECT

public:
    enum class Kind { Database, Interface };

    PrintOptionsDialog(const BatchPrintOptions& defaults, std::vector<MatchField> fields, bool rowsSelected,
                       QWidget* parent = nullptr, Kind kind = Kind::Database);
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
