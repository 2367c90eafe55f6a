// Writes the seeds of fuzz-crypt: packages of our own encrypted with the default password
// (agile with several hashes, key sizes and chaining modes, and standard), and the two
// streams of every corpus package that the default password opens.
//   make-crypt-seeds <shared-dir> <out-dir>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "xlr/core/XlrStream.h"
#include "xlr/crypt/EncryptedPackageBuilder.h"
#include "xlr/ole2/Ole2File.h"
#include "xlr/ooxml/XlsxTestPackage.h"

using namespace xlr;
namespace enc = xlr::test::enc;
namespace fs = std::filesystem;

namespace {

// Seed layout: 4 bytes from enc::Le32 holding the size of the info, then the info, then the
// encrypted package. For example, with a 200-byte info, the package starts at offset 204.
void Write(const fs::path& path, const enc::Bytes& info, const enc::Bytes& package) {
  std::ofstream out(path, std::ios::binary);
  const enc::Bytes length = enc::Le32(uint32_t(info.size()));
  out.write(reinterpret_cast<const char*>(length.data()), 4);
  out.write(reinterpret_cast<const char*>(info.data()), std::streamsize(info.size()));
  out.write(reinterpret_cast<const char*>(package.data()), std::streamsize(package.size()));
}

// Reads the whole of the named stream, as long as ole.Length() reports it.
enc::Bytes ReadStream(TOle2File& ole, const char16_t* name) {
  ole.SelectStream(name);
  enc::Bytes b(size_t(ole.Length()));
  ole.Read(b.data(), b.size());
  return b;
}

}  // namespace

// argv[1] is the shared directory that holds corpus/files/xlsx-enc, and argv[2] is the output
// directory, created if it is missing. Fewer arguments exit with 2.
int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const fs::path out(argv[2]);
  fs::create_directories(out);
  xlr::test::XlsxBuilder book;
  // One sheet with a number cell and an inline-string cell; this plaintext is what every
  // self-built seed encrypts.
  book.Sheet("S", "<row r=\"1\"><c r=\"A1\"><v>1.5</v></c><c r=\"B1\" t=\"inlineStr\"><is><t>x</t></is></c></row>");
  const enc::Bytes plain = book.Build();

  struct Agile {
    const char* name;
    std::string hash;
    int bits;
    std::string chaining;
  } agile[] = {{"agile-sha512-aes256-cbc", "SHA512", 256, "CBC"},
               {"agile-sha1-aes128-cfb", "SHA1", 128, "CFB"},
               {"agile-sha256-aes192-cbc", "SHA256", 192, "CBC"}};
  // Each agile variant uses the same hash, key size and chaining for both the data and the key.
  // The spin count of 100 keeps the hashing loop of key derivation short.
  for (const Agile& a : agile) {
    xlr::test::AgilePackage p;
    p.Password = u"VelvetSweatshop";
    p.SpinCount = 100;
    p.DataHash = p.KeyHash = a.hash;
    p.DataKeyBits = p.KeyKeyBits = a.bits;
    p.DataChaining = p.KeyChaining = a.chaining;
    Write(out / a.name, p.Info(), p.Package(plain));
  }
  xlr::test::StandardPackage standard;
  standard.Password = u"VelvetSweatshop";
  Write(out / "standard-aes128", standard.Info(), standard.Package(plain));

  // These corpus files are already encrypted compound files; their two streams are copied
  // unchanged into the seed layout.
  for (const char* name : {"poi_protect.xlsx", "edr_TestExcel_2040.xlsx"}) {
    TFileStream file(std::string(argv[1]) + "/corpus/files/xlsx-enc/" + name);
    TOle2File ole(file);
    Write(out / (std::string("corpus-") + name), ReadStream(ole, u"EncryptionInfo"), ReadStream(ole, u"EncryptedPackage"));
  }
  return 0;
}
