#include "xlr/crypt/EncryptionFactory.h"

#include <cstdio>
#include <mutex>

#include "xlr/core/ForkSafeMutex.h"
#include "xlr/core/NeverDestroyed.h"
#include "xlr/core/XlrMessages.h"
#include "xlr/crypt/CryptoStream.h"
#include "xlr/crypt/OpenSslEncryptionFactory.h"

namespace xlr {

namespace {

struct TFactorySlot {
  TForkSafeMutex Lock;  // a forked child may open an encrypted file too
  std::shared_ptr<TEncryptionFactory> Factory;
  bool Installed = false;  // true once the start-up factory went in, even if released since
};

// Never destroyed: a thread may open an encrypted file while the program exits.
constinit TNeverDestroyed<TFactorySlot> gSlot;

}  // namespace

std::unique_ptr<TStream> TEncryptionFactory::CreateCryptoStream(TStream& source,
                                                                std::shared_ptr<ICryptoTransform> transform) {
  return std::make_unique<TCryptoStream>(source, std::move(transform));
}

void TEncryptionFactory::AssignFactory(std::unique_ptr<TEncryptionFactory> factory) {
  std::shared_ptr<TEncryptionFactory> next = std::move(factory);
  TFactorySlot& slot = *gSlot;
  std::lock_guard<TForkSafeMutex> guard(slot.Lock);
  slot.Factory.swap(next);  // the one replaced is freed after the lock, once no one holds it
  slot.Installed = true;
}

void TEncryptionFactory::ReleaseFactory() { AssignFactory(nullptr); }

void InitXlrCrypto() { TEncryptionFactory::AssignFactory(std::make_unique<TOpenSslEncryptionFactory>()); }

void ShutdownXlrCrypto() { TEncryptionFactory::ReleaseFactory(); }

std::shared_ptr<TEncryptionFactory> EncryptionFactory() {
  TFactorySlot& slot = *gSlot;
  std::lock_guard<TForkSafeMutex> guard(slot.Lock);
  // A static library has no start-up code of its own: the first use installs the factory.
  if (!slot.Installed) {
    slot.Factory = std::make_shared<TOpenSslEncryptionFactory>();
    slot.Installed = true;
  }
  if (!slot.Factory)
    throw EXlrException(u"No encryption factory is assigned. Without it, Xlr can't read encrypted files.");
  return slot.Factory;
}

void RaiseCryptoError(uint32_t code) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(code));
  std::u16string message = u"Error in CryptoAPI: $";
  for (const char* p = text; *p; ++p) message += static_cast<char16_t>(*p);
  throw EXlrException(std::move(message));
}

}  // namespace xlr
