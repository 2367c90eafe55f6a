// Item models that show the catalogue in the grids and the value lists,
// reading the catalogue's columns directly (no copy of the texts).
#pragma once

#include <QAbstractListModel>
#include <QAbstractTableModel>
#include <functional>

#include "app/core/catalogue/CatalogueView.h"
#include "app/core/catalogue/ParameterPanel.h"
#include "app/core/catalogue/StringGrid.h"

namespace qv {

// A grid whose first row (the names) is the horizontal header.
class TGridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  struct TSource {
    std::function<int()> ColCount;
    std::function<int()> RowCount;  // name row included
    std::function<QString(int col, int row)> Cells;
  };
  TGridModel(TSource source, int boldColumns, QObject* parent);
  // Call after the source changed.
  void Reset();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  TSource FSource;
  int FBoldColumns;
};

// The items of one value list.
class TValueListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  TValueListModel(const TParameterPanel& panel, int col, QObject* parent)
      : QAbstractListModel(parent), FPanel(panel), FCol(col) {}
  void Reset() {
    beginResetModel();
    endResetModel();
  }
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  const TParameterPanel& FPanel;
  int FCol;
};

}  // namespace qv
