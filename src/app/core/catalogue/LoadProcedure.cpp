#include "app/core/catalogue/LoadProcedure.h"

#include "app/core/catalogue/CatalogueView.h"

namespace qv {

TLoadResult LoadCatalogue(const TLoadInput& in, const TWorkbookOpener& opener, ILoadHost& host) {
  TLoadResult out;
  const QString label = QStringLiteral("Lettura file");
  TCatalogueBuilder builder;
  TCatalogueSink dataSink(builder);
  const TTableReadResult data = LeggiTabellaXLS(in.DataFile, QString(), dataSink, label, false, opener, host);
  if (!data.Ok && !data.Missing && !data.NotOpened) return out;
  // Without a data table the grid keeps what it shows, names without "+" and ">", and the
  // rules are applied to those names again.
  std::unique_ptr<TCatalogue> kept;
  if (data.Missing && in.Previous) {
    // Copied on this thread: the window, which may refresh meanwhile, fills the columns' caches.
    kept = std::make_unique<TCatalogue>(*in.Previous);
    for (QString& name : kept->Names) name = DisplayNameOf(name);
  }
  std::vector<QString>& names = kept ? kept->Names : builder.Names();

  out.Roles = in.PreviousRoles;
  if (host.FileExists(in.RulesFile)) {
    TGridSink rulesSink(out.Rules);
    const TTableReadResult rules = LeggiTabellaXLS(in.RulesFile, QString(), rulesSink, label, false, opener, host);
    if (!rules.Ok && !rules.Missing && !rules.NotOpened) return out;
    // A rules workbook the reader cannot open leaves an empty rules grid, which sets no
    // markers and gives the fields their first roles.
    if (!rules.Missing) {
      out.RulesRead = true;
      ApplyRuleKeywords(out.Rules, names);
      out.Roles = FindFieldRoles(out.Rules, in.WorkDir);
    }
  }

  TReadProgress progress;
  std::unique_ptr<TCatalogue> cat = std::move(kept);
  if (!cat) host.RunLong([&] { cat = builder.Finish(); }, progress);
  out.Catalogue = std::move(cat);
  out.Ok = true;
  return out;
}

}  // namespace qv
