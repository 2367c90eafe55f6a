/*
 * Reads a FILEPASS record body to pick and build the decryption engine for a binary workbook, and
 * runs the password sequence against it. Get_EncryptionType chooses among XOR, RC4 with MD5 and
 * RC4 CryptoAPI from the leading words. CreateEncryptionEngine reads each engine's fields at fixed
 * offsets, with the CryptoAPI ones shifted by the header size. LoadFilePassRecord builds engines
 * through an optional factory and leaves the one that passed in the encryption data.
 */
#include "xlr/crypt/FilePassRecord.h"

#include <algorithm>

#include "xlr/core/SpanReader.h"
#include "xlr/core/XlrMessages.h"
#include "xlr/crypt/RC4EncryptionEngine.h"
#include "xlr/crypt/StrongEncryption.h"
#include "xlr/crypt/XorEncryption.h"

namespace xlr {

TFilePassRecord::TFilePassRecord(int32_t id, std::vector<uint8_t> body, bool isPxl)
    : TxBaseRecord(id, std::move(body)), IsPxl(isPxl) {}

TEncryptionType TFilePassRecord::Get_EncryptionType() const {
  // Pxl bodies have no type word, so their XOR fields start at offset 0.
  if (IsPxl) return TEncryptionType::XorEncryption;
  TSpanReader r(Data.data(), Data.size());
  if (r.U16(0) == 0) return TEncryptionType::XorEncryption;
  // With the word at 2 being 1, RC4 with MD5 is chosen; any other value means CryptoAPI.
  return r.U16(2) == 1 ? TEncryptionType::Standard : TEncryptionType::Strong;
}

void TFilePassRecord::CheckStrongHeader() const {
  TSpanReader r(Data.data(), Data.size());
  // Offsets after the header move with this size: a size of 32 puts the salt size at 46 and the
  // verifier hash at 86.
  const size_t headerSize = r.U32(10) & 0xFFFF;
  const bool ok = (r.U32(14) & 0x34) == 0x04  // CryptoAPI set, external and AES clear
                  && r.U32(22) == 0x6801      // RC4
                  && r.U32(26) == 0x8004      // SHA-1
                  && r.U32(14 + headerSize) == 16 && r.U32(50 + headerSize) == 20;
  if (!ok) XlsMessages::ThrowException(TXlsErr::ErrNotSupportedEncryption);
  // Makes sure the 20 hash bytes lie inside the body before the engine reads them.
  r.Check(54 + headerSize, 20);
}

std::unique_ptr<TEncryptionEngine> TFilePassRecord::CreateEncryptionEngine(const std::u16string& password) const {
  TSpanReader r(Data.data(), Data.size());
  if (IsPxl) return std::make_unique<TXorEncryption>(r.U16(0), r.U16(2), password);
  switch (Get_EncryptionType()) {
    case TEncryptionType::XorEncryption:
      // Past the type word, so the XOR fields start at 2 here.
      return std::make_unique<TXorEncryption>(r.U16(2), r.U16(4), password);
    case TEncryptionType::Standard: {
      auto block16 = [&](size_t at) {
        TStandardEncryption::TBlock16 b;
        const auto bytes = r.Bytes(at, b.size());
        std::copy(bytes.begin(), bytes.end(), b.begin());
        return b;
      };
      // Three 16-byte blocks lie back to back after the type and version words.
      return std::make_unique<TStandardEncryption>(block16(6), block16(22), block16(38));
    }
    case TEncryptionType::Strong: {
      CheckStrongHeader();
      const size_t h = r.U32(10) & 0xFFFF;
      auto bytes = [&](size_t at, size_t count) {
        const auto b = r.Bytes(at, count);
        return std::vector<uint8_t>(b.begin(), b.end());
      };
      // Salt, verifier and hash sit at 18, 34 and 54 past the header; CheckStrongHeader has
      // already confirmed their sizes.
      return std::make_unique<TStrongEncryption>(r.U16(30), bytes(18 + h, 16), bytes(34 + h, 16), bytes(54 + h, 20));
    }
  }
  // Reached only for a type value outside the three cases.
  XlsMessages::ThrowException(TXlsErr::ErrNotSupportedEncryption);
}

void LoadFilePassRecord(TEncryptionData& encryption, const TFilePassRecord& filePass,
                        const TEncryptionEngineFactory& factory) {
  auto create = [&](const std::u16string& password) {
    return factory ? factory(filePass, password) : filePass.CreateEncryptionEngine(password);
  };
  // The old engine is freed before a new one is built.
  encryption.Engine.reset();
  encryption.Engine = create(encryption.ReadPassword);
  // Without a handler, a wrong first password goes straight to the error below.
  if (!encryption.Engine->CheckHash(encryption.ReadPassword) && encryption.AssignedOnPassword()) {
    TOnPasswordEventArgs args(encryption.Get_Xls());
    encryption.OnPassword(args);
    encryption.ReadPassword = args.Password;
    encryption.Engine.reset();
    encryption.Engine = create(encryption.ReadPassword);
  }
  // The handler's password gets a single check; a second failure raises instead of asking again.
  if (!encryption.Engine->CheckHash(encryption.ReadPassword))
    XlsMessages::ThrowException(TXlsErr::ErrInvalidPassword);
}

}  // namespace xlr
