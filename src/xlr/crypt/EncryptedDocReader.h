// Encrypted packages: a compound file whose "EncryptionInfo" stream says how the package
// in "EncryptedPackage" was encrypted (standard or agile AES) and holds the password
// verifier.
#pragma once

#include <memory>

#include "xlr/core/XlrStream.h"
#include "xlr/crypt/EncryptionData.h"

namespace xlr {

class TOle2File;
class TEncryptionKey;
class TEncryptionVerifier;
struct TEncryptionParameters;

struct EncryptedDocReader {
  // True when the stream is a compound file with both streams; the caller puts the
  // position back.
  static bool IsValidFile(TStream& stream);
  // The plain package, positioned at 0. It reads through ole (which selects streams of
  // its own from now on), so ole must outlive it. An unsupported encryption is XlsErr 54
  // (XlsErr 65 for a standard cipher other than AES), a wrong password XlsErr 52.
  static std::unique_ptr<TStream> Decrypt(TOle2File& ole, TEncryptionData& encryption);
  // The same, opening the compound file itself; the result owns it. The stream must
  // outlive the result and not be moved meanwhile.
  static std::unique_ptr<TStream> Decrypt(TStream& stream, TEncryptionData& encryption);

  // The password order of packages: the default password; else the given one, or the
  // handler's answer when a handler is assigned (asked once); else XlsErr 52.
  static void CheckPassword(TEncryptionData& encryption, TEncryptionVerifier& verifier,
                            const TEncryptionParameters& parameters, int32_t dataKeySizeInBytes, TEncryptionKey& key);

  // Spin counts above this are refused (the formats' own limit).
  static constexpr int32_t MaxSpinCount = 10000000;
};

}  // namespace xlr
