// HTTP on QtNetwork: asynchronous GET with a time limit and a size limit.
#pragma once

#include "app/core/Platform.h"

#include <memory>

class QNetworkAccessManager;

namespace qv {

class TQtHttp final : public IHttp {
 public:
  TQtHttp();
  ~TQtHttp() override;
  void Get(const QString& url, int timeoutMs, qint64 maxBytes, std::function<void(const THttpReply&)> done) override;

 private:
  std::unique_ptr<QNetworkAccessManager> FManager;  // made on first use
};

}  // namespace qv
