// The update check: what the program asks the update service and what it
// makes of the reply; plus the addresses the help menu opens.
#pragma once

#include <QString>
#include <QUrl>

namespace qv {

// The product's, the maker's and the sibling product's web pages, and the download page.
inline constexpr char16_t kProductSite[] = u"https://www.halbrenor.example/quorvantil/";
inline constexpr char16_t kMakerSite[] = u"https://www.halbrenor.example/";
inline constexpr char16_t kSiblingSite[] = u"https://www.halbrenor.example/pennquiltex/";
inline constexpr char16_t kDownloadPage[] = u"https://www.halbrenor.example/quorvantil/download/";
// The maker's address as the about window shows it.
inline constexpr char16_t kMakerWebText[] = u"www.halbrenor.example";

// The update service's address comes from this environment variable; without
// it no request is sent.
inline constexpr char kUpdateUrlVariable[] = "QUORVANTIL_UPDATE_URL";
// How long the service may take to answer.
inline constexpr int kUpdateTimeoutMs = 10000;
// Longer replies are not the service's.
inline constexpr qint64 kUpdateReplyLimit = 64 * 1024;

// The manual: <program folder>/Help/Quorvantil02.pdf.
QString ManualFile(const QString& workDir);

// The request: the service's address with the program, version and build.
QUrl UpdateRequestUrl(const QString& address);

enum class TUpdateAction { Nothing, Information, AskDownload };
struct TUpdateAnswer {
  TUpdateAction Action = TUpdateAction::Nothing;
  QString Text;
};

// What a reply means. From the menu every answer is shown; at start-up only a
// new version is.
TUpdateAnswer InterpretUpdateReply(const QString& reply, bool fromMenu);

// When the service cannot be asked (no address, no connection, an error or
// no answer in time).
TUpdateAnswer UpdateServiceUnavailable(bool fromMenu);

}  // namespace qv
