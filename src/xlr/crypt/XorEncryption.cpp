#include "xlr/crypt/XorEncryption.h"

#include "xlr/core/XlrMessages.h"

namespace xlr {

namespace {

constexpr size_t MaxXorPassword = 15;

std::u16string_view OrDefault(std::u16string_view password) {
  return password.empty() ? DefaultPassword : password;
}

void CheckLength(std::u16string_view password) {
  if (password.size() > MaxXorPassword) XlsMessages::ThrowException(TXlsErr::ErrPasswordTooLong);
}

// Rotates left by n, for n from 1 to 7.
uint8_t Rotl8(uint8_t v, int n) { return static_cast<uint8_t>((v << n) | (v >> (8 - n))); }

// One step of the 16-bit shift registers that stand in for the key tables.
uint16_t StepRegister(uint16_t r) {
  const bool carry = (r & 0x8000) != 0;
  r = static_cast<uint16_t>(r << 1);
  // A set top bit is shifted out, comes back in at bit 0, and the fixed mask is XORed in.
  if (carry) r = static_cast<uint16_t>((r | 1) ^ 0x1020);
  return r;
}

}  // namespace

TXorEncryption::TXorEncryption(uint16_t key, uint16_t verifier, const std::u16string& password)
    : FKey(key), FHash(verifier), FKeySeq(CalcKeySeq(key, OrDefault(password))) {}

bool TXorEncryption::CheckHash(const std::u16string& password) {
  const std::u16string_view p = OrDefault(password);
  // Both stored words must match.
  return CalcHash(p) == FHash && CalcKey(p) == FKey;
}

uint16_t TXorEncryption::CalcHash(std::u16string_view password) {
  CheckLength(password);
  uint32_t h = 0;
  for (size_t i = 0; i < password.size(); ++i) {
    // Each character is shifted by its one-based position, and its bits above 15 wrap back to the
    // bottom, keeping a 15-bit value.
    const uint32_t v = static_cast<uint32_t>(password[i]) << (i + 1);
    h ^= (v & 0x7FFF) | (v >> 15);
  }
  return static_cast<uint16_t>(h ^ password.size() ^ 0xCE4B);
}

uint16_t TXorEncryption::CalcKey(std::u16string_view password) {
  CheckLength(password);
  if (password.empty()) return 0xFFFF;
  uint16_t a = 0x8000, b = 0xFFFF, k = 0;
  for (size_t i = password.size(); i-- > 0;) {
    // Works from the last character back, 7 bits each. All 8 register steps run for every
    // character, so the registers move even on the eighth bit, which is always clear.
    unsigned c = password[i] & 0x7F;
    for (int bit = 0; bit < 8; ++bit) {
      a = StepRegister(a);
      b = StepRegister(b);
      if (c & 1) k ^= a;
      c >>= 1;
    }
  }
  return static_cast<uint16_t>(k ^ b);
}

std::array<uint8_t, 16> TXorEncryption::CalcKeySeq(uint16_t key, std::u16string_view password) {
  CheckLength(password);
  static constexpr uint8_t pad[15] = {0xBB, 0xFF, 0xFF, 0xBA, 0xFF, 0xFF, 0xB9, 0x80,
                                      0x00, 0xBE, 0x0F, 0x00, 0xBF, 0x0F, 0x00};
  std::array<uint8_t, 16> seq{};
  const size_t n = password.size();
  for (size_t i = 0; i < n; ++i) seq[i] = static_cast<uint8_t>(password[i]);
  // The password's low bytes come first, and the fixed pad fills the rest up to 16.
  for (size_t i = n; i < 16; ++i) seq[i] = pad[i - n];
  // The key's low byte goes into even positions and its high byte into odd ones.
  for (size_t i = 0; i < 16; i += 2) {
    seq[i] ^= static_cast<uint8_t>(key);
    seq[i + 1] ^= static_cast<uint8_t>(key >> 8);
  }
  for (auto& v : seq) v = Rotl8(v, 2);
  return seq;
}

void TXorEncryption::Decode(std::span<const uint8_t> data, size_t start, int64_t streamPosition, size_t count,
                            size_t recordLength, std::vector<uint8_t>& output) {
  if (start > data.size() || count > data.size() - start) XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid);
  // The output has the record's size, with zeros outside the decoded range.
  output.assign(data.size(), 0);
  // The index is the byte's position modulo 16, counted from streamPosition plus recordLength.
  // Example: streamPosition 100, recordLength 4 and start 0 give index 8.
  size_t i = static_cast<size_t>((static_cast<uint64_t>(streamPosition) + recordLength + start) & 15);
  for (size_t k = start; k < start + count; ++k) {
    output[k] = Rotl8(data[k], 3) ^ FKeySeq[i];
    i = (i + 1) & 15;
  }
}

}  // namespace xlr
