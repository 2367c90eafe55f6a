// Encrypted workbooks of the real-file corpus: built only with the corpus.
#include <gtest/gtest.h>

#include <string>

#include "CorpusFile.h"
#include "xlr/XlsFile.h"
#include "xlr/core/Utf.h"
#include "xlr/core/XlrMessages.h"

#ifdef QV_SHARED_DIR
using namespace xlr;

namespace {

std::u16string EncFile(const char* name) { return Utf8ToUtf16(qv::test::CorpusFile(std::string("xls-enc/") + name)); }

// The error an open gives, ErrInternal when it opens.
TXlsErr OpenError(TXlsFile& xls, const char* name, const std::u16string& password) {
  xls.Protection().Set_OpenPassword(password);
  try {
    xls.Open(EncFile(name));
  } catch (const EXlrXlsAdapterException& e) {
    return e.ErrorCode();
  }
  return TXlsErr::ErrInternal;
}

std::u16string CellText(const TXlsFile& xls, int32_t sheet, int32_t row, int32_t col) {
  int32_t xf = 0;
  return xls.GetCellValue(sheet, row, col, xf).ToString().Value();
}

struct TEncryptedFile {
  const char* what;
  const char* name;
  std::u16string password;
  int32_t sheet, row, col;
  std::u16string text;
};

// Real files, one or more per engine, with a cell known from another reader's dump or,
// for XOR obfuscation, which no other reader decrypts, from the file's twin or pattern.
const TEncryptedFile Files[] = {
    {"XOR", "poi_xor-encryption-abc.xls", u"abc", 1, 3, 1, u"3"},
    {"XOR, 15 characters", "msoffcrypto_xor_password_123456789012345.xls", u"123456789012345", 1, 420, 26, u"420"},
    {"XOR, twin of an RC4 file", "sheetjs_password_2002_40_xor.xls", u"password", 1, 2, 2, u"10"},
    {"RC4, text across blocks", "poi_password.xls", u"password", 1, 5, 4, u"A ZIP bomb is a variant of mail-bombing."},
    {"CryptoAPI, 40-bit key", "sheetjs_password_2002_40_basecrypto.xls", u"password", 1, 2, 2, u"10"},
    {"CryptoAPI, 128-bit key", "msoffcrypto_rc4cryptoapi_password.xls", u"Password1234_", 1, 1, 1, u"lorem ipsum"},
};

}  // namespace

TEST(EncryptedXls, OpensWithItsPasswordAndRefusesAWrongOne) {
  for (const auto& f : Files) {
    SCOPED_TRACE(f.what);
    TXlsFile xls;
    ASSERT_EQ(OpenError(xls, f.name, f.password), TXlsErr::ErrInternal);
    EXPECT_EQ(CellText(xls, f.sheet, f.row, f.col).substr(0, f.text.size()), f.text);

    TXlsFile wrong;
    std::u16string changed = f.password;
    changed.back() ^= 1;
    EXPECT_EQ(OpenError(wrong, f.name, changed), TXlsErr::ErrInvalidPassword);
    EXPECT_EQ(OpenError(wrong, f.name, u""), TXlsErr::ErrInvalidPassword);

    // A wrong given password: the handler is asked once, and its answer opens the file.
    TXlsFile asked;
    int calls = 0;
    asked.Protection().OnPassword = [&](TOnPasswordEventArgs& args) {
      ++calls;
      args.Password = f.password;
    };
    EXPECT_EQ(OpenError(asked, f.name, u"wrong"), TXlsErr::ErrInternal);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(asked.Protection().Get_OpenPassword(), f.password);
  }
}

TEST(EncryptedXls, DefaultPasswordNeedsNone) {
  struct Case {
    const char* what;
    const char* name;
    int32_t row, col;
    std::u16string text;
  } cases[] = {
      {"RC4", "edr_TestExcel_2040.xls", 0, 0, u""},
      {"CryptoAPI", "phpss_pwtest3.xls", 1, 1, u"x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TXlsFile none, given;
    ASSERT_EQ(OpenError(none, c.name, u""), TXlsErr::ErrInternal);
    ASSERT_EQ(OpenError(given, c.name, std::u16string(DefaultPassword)), TXlsErr::ErrInternal);
    ASSERT_EQ(none.Get_SheetCount(), given.Get_SheetCount());
    for (int32_t s = 1; s <= none.Get_SheetCount(); ++s) {
      for (int32_t r = 1; r <= 20; ++r) {
        for (int32_t col = 1; col <= 10; ++col) EXPECT_EQ(CellText(none, s, r, col), CellText(given, s, r, col));
      }
    }
    if (c.row > 0) {
      EXPECT_EQ(CellText(none, 1, c.row, c.col), c.text);
    }
    // A wrong password given is never followed by the default one.
    TXlsFile wrong;
    EXPECT_EQ(OpenError(wrong, c.name, u"wrong"), TXlsErr::ErrInvalidPassword);
  }
}

TEST(EncryptedXls, PasswordLengthLimitsOfEachEngine) {
  const std::u16string sixteen = u"1234567890123456";
  TXlsFile xls;
  EXPECT_EQ(OpenError(xls, "poi_xor-encryption-abc.xls", sixteen), TXlsErr::ErrPasswordTooLong);
  EXPECT_EQ(OpenError(xls, "poi_password.xls", sixteen), TXlsErr::ErrPasswordTooLong);
  // RC4 CryptoAPI takes up to 255 characters.
  EXPECT_EQ(OpenError(xls, "msoffcrypto_rc4cryptoapi_password.xls", sixteen), TXlsErr::ErrInvalidPassword);
  EXPECT_EQ(OpenError(xls, "msoffcrypto_rc4cryptoapi_password.xls", std::u16string(255, u'a')), TXlsErr::ErrInvalidPassword);
  EXPECT_EQ(OpenError(xls, "msoffcrypto_rc4cryptoapi_password.xls", std::u16string(256, u'a')), TXlsErr::ErrPasswordTooLong);
}
#endif
