/*
 * Builds the manual's path and the update request, and turns the update service's text reply into
 * an action and a message. Answers that only inform are dropped unless the check came from the
 * menu.
 */
#include "app/core/views/UpdateCheck.h"

#include <QUrlQuery>

#include "app/core/StrFun.h"

namespace qv {

QString ManualFile(const QString& workDir) {
  return Slash(workDir) + QStringLiteral("Help/Quorvantil") + QStringLiteral("02") + QStringLiteral(".pdf");
}

QUrl UpdateRequestUrl(const QString& address) {
  QUrl url(address.trimmed());
  // Starting from the address's own query keeps any items the address already carries; the three
  // items are added after them.
  QUrlQuery q(url);
  q.addQueryItem(QStringLiteral("prg"), QStringLiteral("Quorvantil"));
  q.addQueryItem(QStringLiteral("ver"), QStringLiteral("2.0.0"));
  q.addQueryItem(QStringLiteral("build"), QStringLiteral("013"));
  url.setQuery(q);
  return url;
}

namespace {
TUpdateAnswer Info(bool fromMenu, const QString& text) {
  if (!fromMenu) return {};
  return {TUpdateAction::Information, text};
}
}  // namespace

TUpdateAnswer InterpretUpdateReply(const QString& reply, bool fromMenu) {
  // Only the exact reply "0" is a request problem. Any other reply is read by its first character,
  // so "2abc" reads as 2 and "05" as nothing.
  if (reply == QStringLiteral("0"))
    return Info(fromMenu, QStringLiteral("Problemi nella richiesta di aggiornamento. Contattare l'assistenza."));
  if (reply.isEmpty()) return {};
  switch (reply[0].unicode()) {
    case u'1': return Info(fromMenu, QStringLiteral("Servizio di aggiornamento non disponibile."));
    case u'2': return Info(fromMenu, QStringLiteral("Aggiornamento non disponibile."));
    case u'3': return Info(fromMenu, QStringLiteral("Il programma è già aggiornato all'ultima versione."));
    case u'4': {
      // A new version is offered whether or not the check came from the menu.
      const QString version = CopyThru(reply, QStringLiteral("[VER]"), QStringLiteral("[ENDVER]"));
      return {TUpdateAction::AskDownload, QStringLiteral("E' disponibile la nuova versione ") + version +
                                              QStringLiteral(".\n\r\n\rRichiamo la pagina di download?")};
    }
    default: return {};
  }
}

TUpdateAnswer UpdateServiceUnavailable(bool fromMenu) {
  return Info(fromMenu, QStringLiteral("Servizio di aggiornamento non disponibile."));
}

}  // namespace qv
