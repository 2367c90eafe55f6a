// The help menu: manual, update check, web pages and the about window.
#include <QPointer>
#include <QTimer>

#include "app/core/catalogue/CatalogueText.h"
#include "app/ui/Main.h"
#include "app/ui/Splash.h"

namespace qv {

void TfrmMain::mnuManualeClick() { Platform.Shell.OpenDocument(ManualFile(WorkDir)); }

void TfrmMain::VisitailsitoInternetdiQuorvantil1Click() { Platform.Shell.OpenDocument(QString::fromUtf16(kProductSite)); }
void TfrmMain::mnuKemvoClick() { Platform.Shell.OpenDocument(QString::fromUtf16(kMakerSite)); }
void TfrmMain::mnuPennquiltexClick() { Platform.Shell.OpenDocument(QString::fromUtf16(kSiblingSite)); }

void TfrmMain::mnuAboutClick() { ShowAbout(false); }

void TfrmMain::ShowAbout(bool asSplash) {
  // A fresh window each time, freed when it closes.
  auto about = std::make_unique<TfrmSplash>(this);
  about->Shell = &Platform.Shell;
  about->SetTexts();
  if (asSplash) about->UseAsSplash();
  about->exec();
}

void TfrmMain::ShowSplashAndCheckUpdates() {
  ShowAbout(true);
  CheckForUpdates(false);
}

void TfrmMain::mnuControlloAggiornamentiClick() { CheckForUpdates(true); }

void TfrmMain::CheckForUpdates(bool fromMenu) {
  // One check at a time: asked for again meanwhile, the check under way answers, and a menu
  // asking makes its answer shown as the menu's.
  if (FCheckingUpdates) {
    FUpdateFromMenu = FUpdateFromMenu || fromMenu;
    return;
  }
  if (TrimText(UpdateUrl).isEmpty()) {
    ShowUpdateAnswer(UpdateServiceUnavailable(fromMenu));
    emit UpdateCheckDone();
    return;
  }
  FCheckingUpdates = true;
  FUpdateFromMenu = fromMenu;
  QPointer<TfrmMain> self(this);
  Platform.Http.Get(UpdateRequestUrl(UpdateUrl).toString(), UpdateTimeoutMs, kUpdateReplyLimit,
                    [self](const THttpReply& reply) {
                      if (!self) return;
                      self->FCheckingUpdates = false;
                      const bool menu = self->FUpdateFromMenu;
                      self->ShowUpdateAnswer(reply.Ok ? InterpretUpdateReply(reply.Body, menu)
                                                      : UpdateServiceUnavailable(menu));
                      emit self->UpdateCheckDone();
                    });
}

void TfrmMain::ShowUpdateAnswer(const TUpdateAnswer& answer) {
  switch (answer.Action) {
    case TUpdateAction::Nothing: break;
    case TUpdateAction::Information: Platform.Msg.Information(answer.Text); break;
    case TUpdateAction::AskDownload:
      if (Platform.Msg.Question(answer.Text) == TMsgResult::Yes)
        Platform.Shell.OpenDocument(QString::fromUtf16(kDownloadPage));
      break;
  }
}

}  // namespace qv
