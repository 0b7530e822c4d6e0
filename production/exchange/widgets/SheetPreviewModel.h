#pragma once

#include "exchange/SpreadsheetImport.h"

#include <QAbstractTableModel>

namespace exchange {

// The preview grid: the columns "A" … "BM" with the worksheet's row 1 as
// their headings beneath the letters, then a narrow " " column; at most
// ShownRows data rows. Columns that feed an entry slot are painted light
// yellow.
class SheetPreviewModel : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int ShownRows = 5000;

    using QAbstractTableModel::QAbstractTableModel;

    void setPreview(const SheetPreview* preview, const ColumnMap& map);
    bool mapped(int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const SheetPreview* m_preview = nullptr;
    std::vector<bool> m_mapped = std::vector<bool>(PreviewColumns, false);
};

} // namespace exchange
