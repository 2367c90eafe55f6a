// Small, fast pull reader for the XML parts of a package. It stops on tags only (start,
// end, empty); element text is asked for right after its start tag.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "xlr/core/XlrStream.h"
#include "xlr/xml/NamespaceStack.h"
#include "xlr/xml/XmlStreamReader.h"

namespace xlr {

struct TXmlAtt {
  std::u16string Name;  // local name
  std::u16string Value;
  std::u16string Prefix;
};

// A sheet cell in its usual form, <c r=".." s=".." t=".."><v>text</v></c>, the same with
// <is><t>text</t></is> in place of the value, or <c .../>, as TXmlReader::TryReadCell hands
// it out. The views point into the reader's buffer and stay valid until the next move.
struct TXmlCell {
  std::u16string_view R, S, T;  // the attributes r, s and t; empty when absent
  std::u16string_view V;        // the text of the "v" child, or of the inline string
  bool HasV = false;
  bool HasInline = false;       // V is the text of an "is" child with one plain "t"
  bool IsEmptyElement = false;  // written as <c .../>
};

class TXmlReader {
public:
  // The stream stays the caller's and must outlive the reader.
  explicit TXmlReader(TStream& stream);
  ~TXmlReader();
  TXmlReader(const TXmlReader&) = delete;
  TXmlReader& operator=(const TXmlReader&) = delete;

  // Moves to the next start, end or empty-element tag; false at the end of the input.
  bool Read();
  bool Eof();

  // The current node; valid until the next call that moves.
  const std::u16string& Name() const { return FTagName; }
  const std::u16string& LocalName() const { return FHasPrefix ? FLocalName : FTagName; }
  // The local name's character when it is one character long, else 0.
  char16_t LocalNameChar() const {
    const std::u16string& local = LocalName();
    return local.size() == 1 ? local[0] : u'\0';
  }
  const std::u16string& Prefix() const { return FRawNamespace; }
  // URI of the current tag's prefix; an undeclared prefix raises "Namespace not found.".
  const std::u16string& NamespaceURI() { return GetNamespace(); }
  bool IsEmptyElement() const { return FIsEmpty; }
  // The current start tag declares no namespace.
  bool DeclaresNoNamespace() const {
    const auto& declared = FNamespaceStack->Entries();
    return declared.empty() || declared.back().Level < FNamespaceStack->GlobalLevel();
  }
  // The current start tag has no attributes and declares no namespace.
  bool IsBareTag() const { return AttributeCount() == 0 && DeclaresNoNamespace(); }
  bool AtEndElement() const { return FEndTag; }

  // Values of the current tag; an absent attribute gives the empty string. The reference
  // is valid until the next move.
  const std::u16string& GetAttribute(std::u16string_view name) const;
  const std::u16string& GetAttribute(std::u16string_view name, std::u16string_view namespaceUri);
  int32_t AttributeCount() const;
  // The current tag's first attributes (up to 11), in order; AttributeCount() tells whether
  // there are more.
  std::span<const TXmlAtt> FirstAttributes() const {
    return std::span<const TXmlAtt>(FAttsBase.data(), static_cast<size_t>(FAttsBaseLen));
  }
  // The first 11 in order, then the further ones.
  std::vector<TXmlAtt> GetAttributes() const;

  const std::u16string& GetNamespace();
  // Raises "Namespace not found." when the prefix is not declared.
  const std::u16string& FindNamespace(std::u16string_view prefix);
  // The empty prefix gives the empty URI; others as FindNamespace.
  const std::u16string& FindAttNamespace(std::u16string_view prefix);
  // The empty prefix gives the empty URI; an undeclared prefix gives the empty string.
  const std::u16string& LookupNamespace(std::u16string_view prefix);

  // At a start tag: the element's text; the reader then stands after its end tag.
  std::u16string ReadElementContentAsString();
  // The same into a caller's buffer (its capacity is reused).
  void ReadElementContentAsString(std::u16string& text);
  int32_t ReadElementContentAsInt();
  // At a start tag: the text up to the end tag, which becomes the current node. False
  // (with empty text) when a child element starts first.
  bool TryReadElementContentAsString(std::u16string& text);

  void ReadStartElement(std::u16string_view name);
  // The sheet-data fast path. With the current node read whole, reads the next node when
  // it is an unprefixed "c" element standing whole in the buffer, with up to 11
  // unprefixed attributes and either no content or one unprefixed "v" child, and nothing
  // in its tags or text that needs decoding (references, "_xHHHH_" escapes, CR). The
  // cell's end then is the current node (an end tag named "c"), as if read node by node.
  // False, with nothing moved, for anything else.
  bool TryReadCell(TXmlCell& cell);
  // The shared-string fast path. At a start tag (its element not empty) whose content is
  // one unprefixed child element named child, standing whole in the buffer, with up to 11
  // attributes (no namespace declaration) and text that needs no decoding: the child's
  // text, and the reader stands on the element's end tag, as if read node by node. False,
  // with nothing moved, for anything else.
  bool TryReadTextChild(char16_t child, std::u16string_view& text);
  // For a caller that reads a run of elements in their usual form itself (the sheet's
  // cells, each read and filed in one pass): the decoded text after the current node,
  // which must have been read whole. It ends with a 0 at the end of the block, and
  // TXmlStreamReader::ScanPadding more characters may be read past that 0.
  const char16_t* FastRun() const { return FReader->Cur(); }
  // Then, with p just past the end tag of the last of the whole elements named name read
  // from FastRun() on (unprefixed, without attributes that declare a namespace): that end
  // tag becomes the current node, as if they had been read node by node.
  void LandAfterFastElements(const char16_t* p, std::u16string_view name);
  // Element text at p in such a run: up to the next "<", or to what needs decoding (a
  // reference, an escape, a CR), or to the run's end.
  static const char16_t* PlainTextEnd(const char16_t* p);
  // Texts such a fast path gives are views of the decoded block: f is called before the
  // block is refilled.
  void SetBeforeFill(std::function<void()> f) { FReader->SetBeforeFill(std::move(f)); }

  // Passes over the current element's content to its end tag, then Read.
  void Skip();
  // The content of the current element as written; the reader stands on its end tag.
  std::u16string ReadUntilCloseTag();
  // The current element rebuilt as text with the declarations it needs; then Read.
  std::u16string ReadOuterXml();

  TNamespaceStack& NamespaceStack() { return *FNamespaceStack; }

private:
  void ReadTagAfterLt();
  bool TryReadTagFast();
  void ReadName(std::u16string& out);
  void ReadAttributes();
  void ReadAttValue(char16_t quote, std::u16string& out);
  void SkipWhitespace();
  bool TagEnds();  // at "/>" or ">" (consumed), else false
  void AppendReference(std::u16string& out);
  void AppendEscape(std::u16string& out);
  void SkipComment();
  void SkipCData(std::u16string* out);
  void SkipProcessingInstruction();
  void SplitName();
  void ClearAttributes() {
    FAttsBaseLen = 0;
    if (!FAttsExtraList.empty()) ClearExtraAttributes();
  }
  void ClearExtraAttributes();
  void RekeyExtraAttributes();
  TXmlAtt& NewAttribute();
  void ScanToCloseTag(std::u16string* raw, std::vector<std::u16string>* usedPrefixes,
                      std::vector<std::u16string>* declaredPrefixes);
  void LandOnEndTag();

  std::unique_ptr<TXmlStreamReader> FReader;
  bool FEndTag = false;
  bool FIsEmpty = false;
  std::u16string FTagName;
  bool FHasPrefix = false;  // without a prefix the local name is FTagName itself
  std::u16string FLocalName;
  std::u16string FRawNamespace;
  std::unique_ptr<TNamespaceStack> FNamespaceStack;
  std::array<TXmlAtt, 11> FAttsBase;
  int32_t FAttsBaseLen = 0;
  // 12th and later attributes, in order, and their keys ("uri:name" once the tag is read).
  std::vector<TXmlAtt> FAttsExtraList;
  std::unordered_map<std::u16string, size_t> FAttsExtra;
  std::u16string FScratch;
  const std::u16string FEmpty;  // what an absent attribute or prefix reads as (no static: none at exit)
};

}  // namespace xlr
