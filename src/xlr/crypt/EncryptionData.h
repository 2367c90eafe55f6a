// Password settings of a workbook object and the per-open decryption state that the
// loaders share.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace xlr {

class TCoreExcelFile;

enum class TEncryptionType : int { XorEncryption = 0, Standard = 1, Strong = 2 };
enum class TEncryptionAlgorithm : int { AES_128 = 0, AES_192 = 1, AES_256 = 2 };

// The password the file formats define for files "protected" without a password of
// their own (write-protected workbooks are stored encrypted with it).
inline constexpr std::u16string_view DefaultPassword = u"VelvetSweatshop";

class TOnPasswordEventArgs {
public:
  explicit TOnPasswordEventArgs(TCoreExcelFile* xls) : FXls(xls) {}
  // The handler stores the password to try.
  std::u16string Password;
  TCoreExcelFile* Xls() const { return FXls; }

private:
  TCoreExcelFile* FXls;
};

using TOnPasswordEvent = std::function<void(TOnPasswordEventArgs&)>;

// One per workbook object; its OpenPassword serves every open of that object and, after
// a load, holds the password that opened the file.
class TProtection {
public:
  explicit TProtection(TCoreExcelFile* xls = nullptr) : FXls(xls) {}

  const std::u16string& Get_OpenPassword() const { return FOpenPassword; }
  void Set_OpenPassword(const std::u16string& value) { FOpenPassword = value; }
  TOnPasswordEvent OnPassword;
  bool AssignedOnPassword() const { return static_cast<bool>(OnPassword); }
  void DoOnPassword(TOnPasswordEventArgs& args) const {
    if (OnPassword) OnPassword(args);
  }
  TCoreExcelFile* Xls() const { return FXls; }

  // Used only when saving; kept so the settings survive.
  TEncryptionType EncryptionType = TEncryptionType::Standard;
  TEncryptionAlgorithm EncryptionAlgorithmXlsx = TEncryptionAlgorithm::AES_128;

private:
  std::u16string FOpenPassword;
  TCoreExcelFile* FXls;
};

// Decrypts the record bodies of a binary workbook after its FILEPASS record.
class TEncryptionEngine {
public:
  virtual ~TEncryptionEngine() = default;
  // True when the password opens the file; an empty password stands for DefaultPassword.
  virtual bool CheckHash(const std::u16string& password) = 0;
  // Decrypts count bytes of data from start; output has data's length. streamPosition
  // is the position of data[0] in the workbook stream; recordLength the body's length.
  // Bodies are decoded in increasing stream order.
  virtual void Decode(std::span<const uint8_t> data, size_t start, int64_t streamPosition, size_t count,
                      size_t recordLength, std::vector<uint8_t>& output) = 0;
};

// The decryption state of one open.
class TEncryptionData {
public:
  // ReadPassword starts as protection's OpenPassword (empty without protection).
  explicit TEncryptionData(TProtection* protection);
  ~TEncryptionData();

  TProtection* Protection = nullptr;  // not owned
  std::u16string ReadPassword;
  std::unique_ptr<TEncryptionEngine> Engine;  // set by the FILEPASS record
  int32_t ActualRecordLen = 0;

  TCoreExcelFile* Get_Xls() const { return Protection ? Protection->Xls() : nullptr; }
  bool AssignedOnPassword() const { return Protection && Protection->AssignedOnPassword(); }
  void OnPassword(TOnPasswordEventArgs& args) const {
    if (Protection) Protection->DoOnPassword(args);
  }
};

}  // namespace xlr
