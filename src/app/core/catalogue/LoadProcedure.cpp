#include "app/core/catalogue/LoadProcedure.h"

namespace qv {

TLoadResult LoadCatalogue(const TLoadInput& in, const TWorkbookOpener& opener, ILoadHost& host) {
  TLoadResult out;
  const QString label = QStringLiteral("Lettura file");
  TCatalogueBuilder builder;
  TCatalogueSink dataSink(builder);
  if (!LeggiTabellaXLS(in.DataFile, QString(), dataSink, label, false, opener, host).Ok) return out;

  out.Roles = in.PreviousRoles;
  if (host.FileExists(in.RulesFile)) {
    TGridSink rulesSink(out.Rules);
    if (!LeggiTabellaXLS(in.RulesFile, QString(), rulesSink, label, false, opener, host).Ok) return out;
    out.RulesRead = true;
    ApplyRuleKeywords(out.Rules, builder.Names());
    out.Roles = FindFieldRoles(out.Rules, in.WorkDir);
  }

  TReadProgress progress;
  std::unique_ptr<TCatalogue> cat;
  host.RunLong([&] { cat = builder.Finish(); }, progress);
  out.Catalogue = std::move(cat);
  out.Ok = true;
  return out;
}

}  // namespace qv
