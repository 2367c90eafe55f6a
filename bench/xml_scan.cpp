// Reader front benchmark: walks every XML part of a package through the zip, XML and
// package readers the way the .xlsx loader does (tag names, a few attributes, element
// text into a reused buffer), and prints the time next to inflating alone.
#include <chrono>
#include <cstdio>
#include <string>

#include "xlr/core/XlrStream.h"
#include "xlr/ooxml/PackageReader.h"
#include "xlr/xml/XmlReader.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: xml-scan FILE.xlsx [RUNS]\n");
    return 2;
  }
  const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
  double bestScan = 1e9, bestInflate = 1e9;
  size_t tags = 0, textChars = 0;
  for (int run = 0; run < runs; ++run) {
    xlr::TFileStream file(argv[1]);
    auto t0 = std::chrono::steady_clock::now();
    {
      xlr::TPackageReader package(file);
      const xlr::TZipFileList& list = package.Zip().FileList();
      std::vector<char> sink(1 << 16);
      for (int32_t i = 0; i < list.Count(); ++i) {
        auto s = package.Zip().GetFile(list.ItemsByIndex(i));
        while (s->Read(sink.data(), sink.size()) > 0) {
        }
      }
    }
    auto t1 = std::chrono::steady_clock::now();
    {
      xlr::TPackageReader package(file);
      const xlr::TZipFileList& list = package.Zip().FileList();
      std::u16string text;
      tags = textChars = 0;
      for (int32_t i = 0; i < list.Count(); ++i) {
        const std::u16string& name = list.ItemsByIndex(i).FileName;
        if (xlr::GetExtension(name) != u"xml" && xlr::GetExtension(name) != u"rels") continue;
        auto part = package.GetPart(u"/" + name);
        xlr::TXmlReader xml(part->GetStream());
        bool more = xml.Read();
        while (more) {
          ++tags;
          if (!xml.AtEndElement() && (xml.LocalNameChar() == u'c')) {
            textChars += xml.GetAttribute(u"r").size() + xml.GetAttribute(u"t").size() + xml.GetAttribute(u"s").size();
          }
          const char16_t ch = xml.LocalNameChar();
          if (!xml.AtEndElement() && (ch == u'v' || ch == u't')) {
            xml.ReadElementContentAsString(text);
            textChars += text.size();
            continue;  // already on the next node
          }
          more = xml.Read();
        }
      }
    }
    auto t2 = std::chrono::steady_clock::now();
    bestInflate = std::min(bestInflate, std::chrono::duration<double>(t1 - t0).count());
    bestScan = std::min(bestScan, std::chrono::duration<double>(t2 - t1).count());
  }
  std::printf("inflate only  %.3f s\nxml scan      %.3f s  (%zu tags, %zu text chars)\n", bestInflate, bestScan, tags,
              textChars);
  return 0;
}
