/*
 * Wraps a TXmlStreamReader over the given TStream together with a TNamespaceStack, both owned by
 * the reader through unique_ptr. End of input is asked of the stream reader. Attribute queries
 * answer with nothing: an empty string, a zero count or an empty list. The reading and namespace
 * calls raise an EXlrException.
 */
#include "xlr/ooxml/XmlReader.h"

#include "xlr/core/XlrMessages.h"

namespace xlr {

namespace {
[[noreturn]] void NotYet() { throw EXlrException(u"Method not implemented."); }
// One empty string at namespace scope, so the references the attribute getters return stay valid
// for the whole run.
const std::u16string kEmpty;
}  // namespace

TXmlReader::TXmlReader(TStream& stream)
    : FReader(std::make_unique<TXmlStreamReader>(stream)), FNamespaceStack(std::make_unique<TNamespaceStack>()) {}
TXmlReader::~TXmlReader() = default;
bool TXmlReader::Read() { NotYet(); }
bool TXmlReader::Eof() { return FReader->Eof(); }
// Every name gets the same empty string, whichever element the reader stands on.
const std::u16string& TXmlReader::GetAttribute(std::u16string_view) const { return kEmpty; }
const std::u16string& TXmlReader::GetAttribute(std::u16string_view, std::u16string_view) { return kEmpty; }
int32_t TXmlReader::AttributeCount() const { return 0; }
std::vector<TXmlAtt> TXmlReader::GetAttributes() const { return {}; }
const std::u16string& TXmlReader::GetNamespace() { NotYet(); }
const std::u16string& TXmlReader::FindNamespace(std::u16string_view) { NotYet(); }
const std::u16string& TXmlReader::FindAttNamespace(std::u16string_view) { NotYet(); }
const std::u16string& TXmlReader::LookupNamespace(std::u16string_view) { NotYet(); }
std::u16string TXmlReader::ReadElementContentAsString() { NotYet(); }
void TXmlReader::ReadElementContentAsString(std::u16string&) { NotYet(); }
int32_t TXmlReader::ReadElementContentAsInt() { NotYet(); }
bool TXmlReader::TryReadElementContentAsString(std::u16string&) { NotYet(); }
void TXmlReader::ReadStartElement(std::u16string_view) { NotYet(); }
void TXmlReader::Skip() { NotYet(); }
std::u16string TXmlReader::ReadUntilCloseTag() { NotYet(); }
std::u16string TXmlReader::ReadOuterXml() { NotYet(); }

}  // namespace xlr
