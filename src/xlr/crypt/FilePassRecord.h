// FILEPASS (0x002F): how the records of a BIFF8 stream after it are encrypted.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "xlr/crypt/EncryptionData.h"
#include "xlr/model/BaseRecord.h"

namespace xlr {

class TFilePassRecord : public TxBaseRecord {
public:
  static constexpr int32_t RecordId = 0x002F;
  TFilePassRecord(int32_t id, std::vector<uint8_t> body, bool isPxl = false);

  bool IsPxl = false;

  // XorEncryption when IsPxl or the word at 0 is 0; Standard when the word at 2 is 1;
  // Strong otherwise. XlsErr 4 for a body too short to tell.
  TEncryptionType Get_EncryptionType() const;
  // A new engine for this record (XOR, RC4 with MD5 or RC4 CryptoAPI); the password is
  // used by the XOR engine only. RC4 CryptoAPI headers other than RC4 + SHA-1 are
  // XlsErr 54; a body too short for its engine is XlsErr 4.
  std::unique_ptr<TEncryptionEngine> CreateEncryptionEngine(const std::u16string& password) const;
  // XlsErr 54 unless the CryptoAPI header says RC4 with SHA-1, salt 16 and hash 20.
  void CheckStrongHeader() const;
};

using TEncryptionEngineFactory =
    std::function<std::unique_ptr<TEncryptionEngine>(const TFilePassRecord&, const std::u16string&)>;

// The password order of a binary workbook at its FILEPASS record: the given password
// (empty stands for the default one), then, only when a handler is assigned, the
// handler's answer (asked once); otherwise XlsErr 52. The engine stays in encryption.
// factory defaults to TFilePassRecord::CreateEncryptionEngine.
void LoadFilePassRecord(TEncryptionData& encryption, const TFilePassRecord& filePass,
                        const TEncryptionEngineFactory& factory = {});

}  // namespace xlr
