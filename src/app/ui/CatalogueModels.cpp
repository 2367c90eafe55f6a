/*
 * Adapts catalogue data to Qt item views without copying it. The grid model calls its source
 * functions for counts and cells on every request, showing source row 0 as the header and shifting
 * data rows up one. The list model reads the items of one panel field. Reset only makes views ask
 * again.
 */
#include "app/ui/CatalogueModels.h"

#include <QFont>

namespace qv {

TGridModel::TGridModel(TSource source, int boldColumns, QObject* parent)
    : QAbstractTableModel(parent), FSource(std::move(source)), FBoldColumns(boldColumns) {}

void TGridModel::Reset() {
  beginResetModel();
  endResetModel();
}

int TGridModel::rowCount(const QModelIndex& parent) const {
  // The names row is not a data row: a source of 11 rows shows 10, and an empty source shows 0,
  // not -1.
  return parent.isValid() ? 0 : std::max(FSource.RowCount() - 1, 0);
}

int TGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : FSource.ColCount(); }

QVariant TGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  // Row 0 of the view is source row 1; the tooltip repeats the whole cell text.
  if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return FSource.Cells(index.column(), index.row() + 1);
  // Only the first FBoldColumns columns are bold; zero makes none bold.
  if (role == Qt::FontRole && index.column() < FBoldColumns) {
    QFont f;
    f.setBold(true);
    return f;
  }
  return {};
}

QVariant TGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role == Qt::ToolTipRole && orientation == Qt::Horizontal) return FSource.Cells(section, 0);
  if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
  if (orientation == Qt::Horizontal) return FSource.Cells(section, 0);
  // Vertical header numbers start at 1.
  return section + 1;
}

int TValueListModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  const TFieldControls* f = FPanel.Field(FCol);
  // A column with no field gives an empty list.
  return f ? int(f->Items.size()) : 0;
}

QVariant TValueListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole)) return {};
  // The edit role returns the same text, so an editable list shows the item's value in its text
  // box.
  return FPanel.ItemText(FCol, index.row());
}

}  // namespace qv
