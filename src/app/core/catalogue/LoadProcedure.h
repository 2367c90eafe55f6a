#pragma once
// "Lettura": the data table and the rules workbook read into a new catalogue, the rules
// applied. A data table that does not exist leaves the catalogue read before (its names as the
// grid shows them) to take the rules again; one the reader cannot open gives an empty
// catalogue. Only a failure while the cells are read ends the reading with nothing changed.

#include <QString>
#include <memory>

#include "app/core/catalogue/Catalogue.h"
#include "app/core/catalogue/Rules.h"
#include "app/core/catalogue/StringGrid.h"
#include "app/core/catalogue/TableReader.h"

namespace qv {

struct TLoadInput {
  QString DataFile;
  QString RulesFile;
  QString WorkDir;
  TFieldRoles PreviousRoles;  // kept when there is no rules file
  std::shared_ptr<const TCatalogue> Previous;  // the catalogue read before, if any
};

struct TLoadResult {
  bool Ok = false;
  std::shared_ptr<TCatalogue> Catalogue;
  TStringGrid Rules;  // SGConf
  bool RulesRead = false;  // false: no rules file, the rules grid read before stays
  TFieldRoles Roles;
};

// Sinks that collect a sheet into a catalogue or a plain grid.
class TCatalogueSink : public ITableSink {
 public:
  explicit TCatalogueSink(TCatalogueBuilder& b) : FB(b) {}
  void Clear() override { FB = TCatalogueBuilder(); }
  void SetColumnCount(int cols) override { FB.SetColumnCount(cols); }
  void ExpectRows(int rows) override { FB.ExpectRows(rows); }
  void AddRow(std::vector<QString>& cells, int) override { FB.AddRow(cells); }
  int RowCount() const override { return FB.RowCount(); }

 private:
  TCatalogueBuilder& FB;
};

class TGridSink : public ITableSink {
 public:
  explicit TGridSink(TStringGrid& g) : FG(g) {}
  void Clear() override { FG.Clear(); }
  void SetColumnCount(int cols) override { FG.SetColumnCount(cols); }
  void AddRow(std::vector<QString>& cells, int sheetRow) override { FG.AddRow(cells, sheetRow); }
  int RowCount() const override { return FG.RowCount(); }

 private:
  TStringGrid& FG;
};

TLoadResult LoadCatalogue(const TLoadInput& in, const TWorkbookOpener& opener, ILoadHost& host);

}  // namespace qv
