#pragma once

#include "cardstore/CardLoader.h"
#include "exchange/SpreadsheetImport.h"

#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTableView;

namespace exchange {

class SheetPreviewModel;

// "Excel 97 Import": a workbook (.xls, .xlsx or .csv) opened, one of its
// worksheets previewed with the columns that feed the card's entry slots
// painted light yellow, and every row imported as a new record from the
// typed serial start and increment.
class SpreadsheetImportDialog : public QDialog {
    Q_OBJECT

public:
    // placeholderPhoto: copied as each new record's photo (dummy.jpg).
    SpreadsheetImportDialog(cardstore::CardState& card, const cardstore::CardEnv& env, QString placeholderPhoto,
                            QWidget* parent = nullptr);
    ~SpreadsheetImportDialog() override;

    // Lists the workbook's worksheets; a file that is no workbook leaves the
    // dialog as it was and says why.
    bool openWorkbook(const QString& path);
    // Worksheet index (from 0) into the preview.
    void chooseSheet(int index);
    // Start: imports the previewed rows; the dialog closes when done.
    void start();

    const SpreadsheetReport& report() const { return m_report; }

private:
    void chooseFile();

    cardstore::CardState& m_card;
    const cardstore::CardEnv& m_env;
    QString m_placeholder;
    QString m_path;
    SheetPreview m_preview;
    SpreadsheetReport m_report;
    std::unique_ptr<SheetPreviewModel> m_model;
    QListWidget* m_sheets;
    QTableView* m_grid;
    QLabel* m_rowsNote;
    QLineEdit* m_start;
    QLineEdit* m_inc;
    QPushButton* m_startButton;
    QProgressBar* m_progress;
    bool m_running = false;
};

} // namespace exchange
