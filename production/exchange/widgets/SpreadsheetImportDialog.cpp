/*
 * Lets the user pick a spreadsheet file, choose one of its worksheets, preview it and import its
 * rows into the card's records. openWorkbook only counts the worksheets and fills the list.
 * chooseSheet reads the chosen sheet into m_preview, which the model points to, and enables Start
 * once the sheet has headings. start passes that same preview to ImportSpreadsheetRows, reports
 * any failed rows and closes the dialog; the serial edits are read only then.
 */
#include "exchange/widgets/SpreadsheetImportDialog.h"

#include "exchange/widgets/SheetPreviewModel.h"

#include <QApplication>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QVBoxLayout>

namespace exchange {

namespace {

// A serial edit's number, or fallback when it holds none above 0.
long long SerialOf(const QLineEdit* edit, long long fallback)
{
    bool ok = false;
    const long long v = edit->text().trimmed().toLongLong(&ok);
    // Empty text, zero or a number above MaxSerial falls back, so "0" in the increment keeps the
    // card's increment.
    return ok && v >= 1 && v <= cardstore::MaxSerial ? v : fallback;
}

// Wait cursor for a scope.
class WaitCursor {
public:
    // Restoring in the destructor undoes the cursor on every return path, early ones included.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

SpreadsheetImportDialog::SpreadsheetImportDialog(cardstore::CardState& card, const cardstore::CardEnv& env,
                                                 QString placeholderPhoto, QWidget* parent)
    : QDialog(parent)
    , m_card(card)
    , m_env(env)
    , m_placeholder(std::move(placeholderPhoto))
    , m_model(std::make_unique<SheetPreviewModel>())
{
    setObjectName(QStringLiteral("spreadsheetImport"));
    setWindowTitle(tr("Excel 97 Import"));
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    auto* open = new QPushButton(tr("&Open"), this);
    open->setObjectName(QStringLiteral("open"));
    open->setToolTip(tr("Select Excel Spreadsheet"));
    top->addWidget(open, 0, Qt::AlignTop);
    auto* sheetsBox = new QVBoxLayout;
    auto* sheetsLabel = new QLabel(tr("Select Excel &worksheet"), this);
    m_sheets = new QListWidget(this);
    m_sheets->setObjectName(QStringLiteral("sheets"));
    // Tall enough for about five entries.
    m_sheets->setMaximumHeight(m_sheets->fontMetrics().height() * 5);
    sheetsLabel->setBuddy(m_sheets);
    sheetsBox->addWidget(sheetsLabel);
    sheetsBox->addWidget(m_sheets);
    top->addLayout(sheetsBox, 1);
    auto* serials = new QFormLayout;
    m_start = new QLineEdit(QString::number(m_card.serial.start), this);
    m_start->setObjectName(QStringLiteral("serialStart"));
    m_inc = new QLineEdit(QString::number(m_card.serial.inc), this);
    m_inc->setObjectName(QStringLiteral("serialInc"));
    for (QLineEdit* edit : {m_start, m_inc}) {
        // Digits only, at most eight; an empty edit is allowed and falls back in SerialOf.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,8}")), edit));
        edit->setMaxLength(8);
    }
    serials->addRow(tr("Serial number &start:"), m_start);
    serials->addRow(tr("Serial number &inc.:"), m_inc);
    top->addLayout(serials);
    layout->addLayout(top);

    auto* previewLabel = new QLabel(tr("&Preview Excel worksheet"), this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("preview"));
    m_grid->setModel(m_model.get());
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setWordWrap(false);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    // Data columns fit about eight digits; the blank column at index PreviewColumns is narrowed to
    // a sliver.
    m_grid->horizontalHeader()->setDefaultSectionSize(m_grid->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 8 + 12);
    m_grid->setColumnWidth(PreviewColumns, m_grid->fontMetrics().averageCharWidth() / 2 + 4);
    previewLabel->setBuddy(m_grid);
    layout->addWidget(previewLabel);
    layout->addWidget(m_grid, 1);
    m_rowsNote = new QLabel(this);
    m_rowsNote->setObjectName(QStringLiteral("rowsNote"));
    layout->addWidget(m_rowsNote);

    auto* bottom = new QHBoxLayout;
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progress"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    bottom->addWidget(m_progress, 1);
    m_startButton = new QPushButton(tr("Start"), this);
    m_startButton->setObjectName(QStringLiteral("start"));
    m_startButton->setEnabled(false);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    bottom->addWidget(m_startButton);
    bottom->addWidget(cancel);
    layout->addLayout(bottom);

    connect(open, &QPushButton::clicked, this, &SpreadsheetImportDialog::chooseFile);
    // A negative row, as when the list empties, reads nothing.
    connect(m_sheets, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            chooseSheet(row);
    });
    connect(m_startButton, &QPushButton::clicked, this, &SpreadsheetImportDialog::start);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(fontMetrics().averageCharWidth() * 110, fontMetrics().height() * 32);
}

SpreadsheetImportDialog::~SpreadsheetImportDialog() = default;

void SpreadsheetImportDialog::chooseFile()
{
    // Parented to the top-level window when the dialog has a parent.
    const QString path = QFileDialog::getOpenFileName(
        parentWidget() ? parentWidget()->window() : this, tr("Select Excel Spreadsheet"), QString(),
        tr("Spreadsheets (*.xls *.XLS *.xlsx *.XLSX *.csv *.CSV);;Excel 97 Files (*.xls *.XLS);;"
           "Excel Workbooks (*.xlsx *.XLSX);;Comma-separated values (*.csv *.CSV)"));
    if (!path.isEmpty())
        openWorkbook(path);
}

bool SpreadsheetImportDialog::openWorkbook(const QString& path)
{
    // The wait cursor covers only the counting and ends before any error message is shown.
    const auto count = [&] {
        WaitCursor wait;
        return CountWorksheets(path);
    }();
    // On failure the previous file, list and preview stay as they were.
    if (!count) {
        m_env.reporter.show({platform::InternalCaption(), count.error(), platform::Message::Icon::Exclamation});
        return false;
    }
    m_path = path;
    // The model is detached before the preview it points to is emptied, so no view reads rows
    // while they are cleared.
    m_model->setPreview(nullptr, {});
    m_preview = {};
    m_startButton->setEnabled(false);
    m_rowsNote->clear();
    // Signals stay blocked while the list is rebuilt, so no worksheet is read until one is picked.
    const QSignalBlocker quiet(m_sheets);
    m_sheets->clear();
    // Numbered names, Sheet1 up to the count, not the workbook's own sheet names.
    for (int k = 1; k <= count.value(); ++k)
        m_sheets->addItem(QStringLiteral("Sheet%1").arg(k));
    return true;
}

void SpreadsheetImportDialog::chooseSheet(int index)
{
    {
        // On a read error the previous preview remains in place.
        WaitCursor wait;
        auto sheet = ReadWorksheet(m_path, index);
        if (!sheet) {
            m_env.reporter.show({platform::InternalCaption(), sheet.error(), platform::Message::Icon::Exclamation});
            return;
        }
        m_preview = MakePreview(sheet.value());
    }
    QStringList captions;
    // One caption per user field, the count clamped to 1..MaxSlots, so a card with 0 fields still
    // maps one slot.
    for (int k = 0; k < std::clamp(m_card.userFieldCount, 1, cardstore::MaxSlots); ++k)
        captions << m_card.fields.captions[k];
    m_model->setPreview(&m_preview, MapColumns(m_preview.headings, captions));
    // When chooseSheet is called directly rather than from the list, the item is selected with
    // signals blocked so the sheet is not read a second time.
    if (QListWidgetItem* item = m_sheets->item(index); item && m_sheets->currentRow() != index) {
        const QSignalBlocker quiet(m_sheets);
        m_sheets->setCurrentItem(item);
    }
    const auto rows = m_preview.rows.size();
    // With 7200 rows this reads "The first 5000 of 7200 rows are shown"; the grid stops at
    // ShownRows but Start imports every row.
    m_rowsNote->setText(rows > SheetPreviewModel::ShownRows
                            ? tr("The first %1 of %2 rows are shown; Start imports all of them.")
                                  .arg(SheetPreviewModel::ShownRows)
                                  .arg(rows)
                            : tr("%n row(s) to import.", nullptr, static_cast<int>(rows)));
    // A sheet without headings cannot be imported.
    m_startButton->setEnabled(!m_preview.headings.isEmpty());
}

void SpreadsheetImportDialog::start()
{
    // m_running stops a second start while processEvents runs inside the progress callback.
    if (m_running || m_preview.headings.isEmpty())
        return;
    m_running = true;
    // Disabling the whole dialog keeps its controls off while events are processed during the
    // import.
    setEnabled(false);
    WaitCursor wait;
    const int rows = static_cast<int>(m_preview.rows.size());
    // At least 1, so an empty sheet still gives a valid range.
    m_progress->setRange(0, std::max(rows, 1));
    m_progress->setValue(0);

    ExchangeRecords records(m_card, m_env);
    SpreadsheetOptions options;
    options.start = SerialOf(m_start, m_card.serial.start);
    options.inc = SerialOf(m_inc, m_card.serial.inc);
    options.placeholderPhoto = m_placeholder;
    // Rows 0, 50, 100 and so on move the bar and let pending non-input events run.
    options.progress = [this](int row) {
        // The window keeps painting; its controls are off meanwhile.
        if (row % 50 == 0) {
            m_progress->setValue(row);
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    };
    m_report = ImportSpreadsheetRows(records, m_preview, options);
    m_progress->setValue(m_progress->maximum());
    setEnabled(true);
    m_running = false;

    if (!m_report.failures.isEmpty()) {
        // At most 20 failure lines are listed: with 23 failures, 20 lines and then "… and 3 more."
        const int shown = 20;
        QStringList lines = m_report.failures.mid(0, shown);
        if (m_report.failures.size() > shown)
            lines << tr("… and %1 more.").arg(m_report.failures.size() - shown);
        m_env.reporter.show({platform::InternalCaption(),
                             tr("These rows were not imported:\n\n%1").arg(lines.join(QLatin1Char('\n'))),
                             platform::Message::Icon::Exclamation});
    }
    // The completion message is shown and the dialog accepted even when some rows failed.
    m_env.reporter.show({platform::InternalCaption(), SpreadsheetCompleteText(), platform::Message::Icon::Information});
    accept();
}

} // namespace exchange
