/*
 * Checks how a reply from the update service becomes an action and a message, both when asked from
 * the menu and at start-up. It also checks how the request URL and the manual's path are built.
 */
#include <QUrlQuery>
#include <gtest/gtest.h>

#include "app/core/views/UpdateCheck.h"

using namespace qv;

TEST(UpdateCheck, RepliesFromTheMenuAndAtStartUp) {
  // Suffix of every code 4 message, asking whether to open the download page.
  const QString ask = QStringLiteral(".\n\r\n\rRichiamo la pagina di download?");
  struct Case {
    const char* reply;
    TUpdateAction menuAction;
    QString menuText;
    bool startupShows;
  };
  // The first character picks the message, so "2xyz" reads as code 2, yet "05", an empty reply, an
  // unknown digit or a leading space all give Nothing. Code 4 takes the version between [VER] and
  // [ENDVER] and leaves it blank when either marker is missing.
  const Case cases[] = {
      {"0", TUpdateAction::Information,
       QStringLiteral("Problemi nella richiesta di aggiornamento. Contattare l'assistenza."), false},
      {"05", TUpdateAction::Nothing, {}, false},
      {"1", TUpdateAction::Information, QStringLiteral("Servizio di aggiornamento non disponibile."), false},
      {"2xyz", TUpdateAction::Information, QStringLiteral("Aggiornamento non disponibile."), false},
      {"3 qualsiasi testo", TUpdateAction::Information,
       QStringLiteral("Il programma è già aggiornato all'ultima versione."), false},
      {"4[VER]2.1.0[ENDVER]", TUpdateAction::AskDownload,
       QStringLiteral("E' disponibile la nuova versione 2.1.0") + ask, true},
      {"4", TUpdateAction::AskDownload, QStringLiteral("E' disponibile la nuova versione ") + ask, true},
      {"4[VER]2.1.0", TUpdateAction::AskDownload, QStringLiteral("E' disponibile la nuova versione ") + ask, true},
      {"", TUpdateAction::Nothing, {}, false},
      {"9", TUpdateAction::Nothing, {}, false},
      {" 1", TUpdateAction::Nothing, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    const TUpdateAnswer menu = InterpretUpdateReply(QString::fromUtf8(c.reply), true);
    EXPECT_EQ(menu.Action, c.menuAction);
    EXPECT_EQ(menu.Text, c.menuText);
    // At start-up only code 4 shows, with the same text as from the menu; every other reply stays
    // silent.
    const TUpdateAnswer startup = InterpretUpdateReply(QString::fromUtf8(c.reply), false);
    EXPECT_EQ(startup.Action != TUpdateAction::Nothing, c.startupShows);
    if (c.startupShows) {
      EXPECT_EQ(startup.Text, c.menuText);
    }
  }
  EXPECT_EQ(UpdateServiceUnavailable(true).Text, QStringLiteral("Servizio di aggiornamento non disponibile."));
  EXPECT_EQ(UpdateServiceUnavailable(false).Action, TUpdateAction::Nothing);
}

TEST(UpdateCheck, RequestAndManual) {
  // The configured address is trimmed and keeps its own query items, and ver and build are added
  // beside id.
  const QUrl url = UpdateRequestUrl(QStringLiteral(" http://127.0.0.1:8080/versione?id=7 "));
  EXPECT_EQ(url.host(), QStringLiteral("127.0.0.1"));
  EXPECT_EQ(url.path(), QStringLiteral("/versione"));
  const QUrlQuery q(url);
  EXPECT_EQ(q.queryItemValue(QStringLiteral("id")), QStringLiteral("7"));
  EXPECT_EQ(q.queryItemValue(QStringLiteral("ver")), QStringLiteral("2.0.0"));
  EXPECT_EQ(q.queryItemValue(QStringLiteral("build")), QStringLiteral("013"));
  EXPECT_EQ(ManualFile(QStringLiteral("/opt/qv")), QStringLiteral("/opt/qv/Help/Quorvantil02.pdf"));
}
