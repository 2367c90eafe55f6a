// Fuzz target: raw XML through the pull reader. The first byte picks what the walk asks
// of the reader at each start tag, so the content readers and the namespace lookups are
// driven as the loaders drive them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "xlr/core/XlrMessages.h"
#include "xlr/core/XlrStream.h"
#include "xlr/xml/XmlReader.h"

using namespace xlr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t mode = data[0];
  try {
    TMemoryStream stream(data + 1, size - 1);
    TXmlReader xml(stream);
    std::u16string text;
    unsigned step = 0;
    while (xml.Read()) {
      ++step;
      if (xml.AtEndElement()) continue;
      (void)xml.LookupNamespace(xml.Prefix());
      (void)xml.GetAttribute(u"r");
      (void)xml.GetAttribute(u"id", u"http://schemas.openxmlformats.org/officeDocument/2006/relationships");
      if (mode & 1) (void)xml.GetAttributes();
      if (mode & 2) (void)xml.NamespaceURI();
      if (xml.IsEmptyElement()) continue;
      switch ((mode >> 2) + step % 7) {
        case 0: xml.ReadElementContentAsString(text); break;
        case 1: (void)xml.TryReadElementContentAsString(text); break;
        case 2: if (step % 5 == 0) xml.Skip(); break;
        case 3: if (step % 3 == 0) (void)xml.ReadOuterXml(); break;
        case 4: if (step % 4 == 0) (void)xml.ReadUntilCloseTag(); break;
        case 5: if (step % 6 == 0) (void)xml.ReadElementContentAsInt(); break;
        default: break;
      }
    }
  } catch (const EXlrException&) {
  }
  return 0;
}
