/*
 * Presents a SheetPreview as a read-only grid of PreviewColumns data columns plus one blank
 * trailing column, tinting the columns that a ColumnMap uses. setPreview keeps only a pointer, so
 * the preview stays the caller's and must outlive the model or be replaced first.
 */
#include "exchange/widgets/SheetPreviewModel.h"

#include <QColor>

namespace exchange {

namespace {

// The colour of a mapped column (0xAFFFFF as the grid stores it: blue, green, red).
const QColor MappedColour(0xFF, 0xFF, 0xAF);

} // namespace

void SheetPreviewModel::setPreview(const SheetPreview* preview, const ColumnMap& map)
{
    // The reset makes attached views drop cached rows before the pointer and the marks change.
    beginResetModel();
    m_preview = preview;
    std::fill(m_mapped.begin(), m_mapped.end(), false);
    // Map entries outside the preview columns are ignored; several slots on one column mark it
    // once.
    for (const int column : map)
        if (column >= 0 && column < PreviewColumns)
            m_mapped[static_cast<size_t>(column)] = true;
    endResetModel();
}

bool SheetPreviewModel::mapped(int column) const
{
    return column >= 0 && column < PreviewColumns && m_mapped[static_cast<size_t>(column)];
}

int SheetPreviewModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_preview)
        return 0;
    // Rows beyond ShownRows stay in the preview but are not shown.
    return static_cast<int>(std::min<size_t>(m_preview->rows.size(), ShownRows));
}

int SheetPreviewModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : PreviewColumns + 1; }

QVariant SheetPreviewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_preview)
        return {};
    // Every cell, the blank column included, gets explicit colours, so the grid does not follow
    // the palette.
    if (role == Qt::BackgroundRole)
        return mapped(index.column()) ? QVariant(MappedColour) : QVariant(QColor(Qt::white));
    if (role == Qt::ForegroundRole)
        return QColor(Qt::black);
    if (role != Qt::DisplayRole || index.column() >= PreviewColumns)
        return {};
    // value gives empty text for columns past a short row's end.
    return m_preview->rows[static_cast<size_t>(index.row())].value(index.column());
}

QVariant SheetPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers count from 1.
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (section >= PreviewColumns)
        return role == Qt::DisplayRole ? QVariant(QStringLiteral(" ")) : QVariant();
    if (role == Qt::BackgroundRole && mapped(section))
        return MappedColour;
    if (role != Qt::DisplayRole)
        return {};
    const QString heading = m_preview ? m_preview->headings.value(section) : QString();
    // The column name, with the worksheet's heading on a second line.
    return PreviewColumnName(section) + QLatin1Char('\n') + heading;
}

} // namespace exchange
