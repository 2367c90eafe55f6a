/*
 * Runs each GET through one network manager, made on the first valid request. It reports the
 * outcome through `done`, and never before `Get` returns: a bad address through a zero timer, a
 * request when its reply finishes. The reply owns its timer. Both the time limit and the size
 * limit end the exchange by aborting the reply, which still finishes, with an error text.
 */
#include "app/platform/QtHttp.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace qv {

TQtHttp::TQtHttp() = default;
TQtHttp::~TQtHttp() = default;

void TQtHttp::Get(const QString& url, int timeoutMs, qint64 maxBytes, std::function<void(const THttpReply&)> done) {
  const QUrl u(url);
  const QString scheme = u.scheme().toLower();
  // The scheme is compared lower-cased, so "HTTPS" passes; any other scheme is refused.
  if (!u.isValid() || (scheme != QStringLiteral("http") && scheme != QStringLiteral("https"))) {
    // Still answered later, as every request is.
    QTimer::singleShot(0, [done = std::move(done), url] {
      THttpReply r;
      r.Error = QStringLiteral("Indirizzo non valido: ") + url;
      done(r);
    });
    return;
  }
  if (!FManager) FManager = std::make_unique<QNetworkAccessManager>();
  QNetworkRequest request(u);
  request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Quorvantil/2.0.0"));
  // This limit applies only while no data arrives; the timer below bounds the whole exchange.
  request.setTransferTimeout(timeoutMs);
  QNetworkReply* reply = FManager->get(request);

  // The whole exchange, not only each wait, has the time limit.
  auto* timer = new QTimer(reply);
  timer->setSingleShot(true);
  QObject::connect(timer, &QTimer::timeout, reply, [reply] { reply->abort(); });
  timer->start(timeoutMs);
  QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, maxBytes](qint64 received, qint64) {
    if (received > maxBytes) reply->abort();
  });
  QObject::connect(reply, &QNetworkReply::finished, reply, [reply, maxBytes, done = std::move(done)] {
    THttpReply r;
    // This is 0 when the reply carries no HTTP status.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Transport errors come first, so an aborted reply reports its error text rather than a
    // status.
    if (reply->error() != QNetworkReply::NoError) {
      r.Error = reply->errorString();
    } else if (status < 200 || status > 299) {
      r.Error = QStringLiteral("HTTP ") + QString::number(status);
    } else {
      // One byte past the limit is read to tell an exact fit from an overflow: with maxBytes 1000,
      // a 1000-byte body passes, while 1001 bytes fail.
      const QByteArray body = reply->read(maxBytes + 1);
      if (body.size() > maxBytes) {
        r.Error = QStringLiteral("Risposta troppo lunga");
      } else {
        r.Ok = true;
        r.Body = QString::fromUtf8(body);
      }
    }
    // Deleted later, not at once, because this runs inside the reply's own signal; its timer goes
    // with it.
    reply->deleteLater();
    done(r);
  });
}

}  // namespace qv
