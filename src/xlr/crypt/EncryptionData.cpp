/*
 * Per-open decryption state, its read password seeded from the protection's open password.
 */
#include "xlr/crypt/EncryptionData.h"

namespace xlr {

TEncryptionData::TEncryptionData(TProtection* protection)
    : Protection(protection), ReadPassword(protection ? protection->Get_OpenPassword() : std::u16string()) {}

TEncryptionData::~TEncryptionData() = default;

}  // namespace xlr
