// The cursor through which the .xlsx loader walks a spreadsheet package: it finds the
// workbook part, selects one part at a time (or a stack of them), resolves markup-
// compatibility alternate content, and hands out elements with their names reduced to
// what the loader switches on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "xlr/core/XlrStream.h"
#include "xlr/model/XlsTypes.h"
#include "xlr/ooxml/OpenXmlNamespaces.h"
#include "xlr/ooxml/PackageReader.h"
#include "xlr/xml/XmlReader.h"

namespace xlr {

class TEncryptionData;
class TRichString;

// Which recoverable problems raise instead of going to the trace.
enum class TExcelFileErrorActions : uint32_t {
  None = 0,
  ErrorOnXlsxMissingPart = 1,
};
inline bool HasErrorAction(TExcelFileErrorActions set, TExcelFileErrorActions flag) {
  return (static_cast<uint32_t>(set) & static_cast<uint32_t>(flag)) != 0;
}

struct TXlsxAttribute {
  std::u16string Namespace;  // URI of the attribute's prefix
  std::u16string Name;
  std::u16string Value;
  std::u16string Prefix;
};

class TOpenXmlManager {
public:
  // The table in use (transitional or strict); never null.
  const TOpenXmlNamespaces* OpenXmlNamespaces = &TOpenXmlNamespaces::GetNamespaces(false);

  // A relationship target made absolute against the part that holds the relationship.
  static std::u16string ResolvePartUri(std::u16string_view baseUri, std::u16string_view target);
};

class TOpenXmlReader : public TOpenXmlManager {
public:
  // The stream stays the caller's and must outlive the reader. With checkZipSignature a
  // stream that does not start like a zip only sets NotXlsx. Parts of readAheadMin bytes
  // or more are inflated ahead on a worker (-1: none).
  TOpenXmlReader(TStream& stream, bool& isStrict, bool throwWhenNoWorkbook, bool recoveryMode,
                 TExcelFileErrorActions errorActions, std::u16string mainFileName, TEncryptionData* encryption,
                 bool checkZipSignature, int64_t readAheadMin = -1);
  ~TOpenXmlReader();
  TOpenXmlReader(const TOpenXmlReader&) = delete;
  TOpenXmlReader& operator=(const TOpenXmlReader&) = delete;

  // A reader over a bare XML stream, without a package.
  static std::unique_ptr<TOpenXmlReader> CreateFromSimpleStream(TStream& stream, bool strict);

  bool NotXlsx() const { return FNotXlsx; }
  const std::u16string& WorkbookUri() const { return FWorkbookUri; }
  const std::u16string& MainFileName() const { return FMainFileName; }
  bool RecoveryMode() const { return FRecoveryMode; }
  TEncryptionData* Encryption() const { return FEncryption; }

  // ---- part selection ----
  void SelectWorkbook(bool& macroEnabled, bool& isTemplate);
  // The first workbook relationship of that type; false (no current part) when none.
  bool SelectWorkbookPart(std::u16string_view relationshipType, std::u16string_view defaultNamespace);
  bool SelectSST();
  bool SelectStyles();
  // The workbook's relationship with that id; a missing id raises "Key not found in
  // uDictionary", a missing part XlsErr 88 unless recovering (then false).
  bool SelectSheet(std::u16string_view relationshipId);
  bool SelectPart(std::u16string_view relationshipId, std::u16string_view defaultNamespace);
  bool SelectMasterPartFromType(std::u16string_view relationshipType, std::u16string_view defaultNamespace);
  bool SelectMasterPartFromUri(std::u16string_view partName, std::u16string_view defaultNamespace);
  // Keeps the current part waiting and selects a part related to it.
  bool SelectFromCurrentPartAndPush(std::u16string_view relationshipId, std::u16string_view defaultNamespace);
  void PushPart();
  void PopPart();
  bool HasWorkbookPart(std::u16string_view relationshipType);
  std::vector<std::u16string> GetUrisForCurrentPartRelationship(std::u16string_view relationshipType);
  std::u16string GetUriForRelationship(std::u16string_view relationshipType);
  std::u16string GetExternalLink(std::u16string_view id);
  std::u16string GetRelationshipType(std::u16string_view id);
  bool HasPart() const { return FReader != nullptr; }
  // The size the current part's stream declares (0 without a part); the stream never
  // gives more.
  int64_t CurrentPartSize() const { return FCurrentPart ? FCurrentPart->GetStream().Size() : 0; }

  // ---- walking ----
  bool NextTag();
  // The sheet-data fast path (see TXmlReader::TryReadCell): in place of NextTag, reads a
  // whole cell in its usual form; false, with nothing moved, for any other next node.
  bool TryReadCell(TXmlCell& cell) { return FReader && !FEof && FReader->TryReadCell(cell); }
  // The same for a caller that reads cells itself (see TXmlReader::FastRun): the text
  // after the current node, or null when there is none to read.
  const char16_t* FastRun() const { return FReader && !FEof ? FReader->FastRun() : nullptr; }
  void LandAfterFastElements(const char16_t* p, std::u16string_view name) { FReader->LandAfterFastElements(p, name); }
  // The current tag's attributes, when there are no more than the reader keeps first
  // (false with more: ask for them by name).
  bool FewAttributes(std::span<const TXmlAtt>& atts) const {
    if (!FReader) return false;
    atts = FReader->FirstAttributes();
    return static_cast<int32_t>(atts.size()) == FReader->AttributeCount();
  }
  // The current start tag has no attributes and declares no namespace.
  bool IsBareTag() const { return FReader && FReader->IsBareTag(); }
  bool DeclaresNoNamespace() const { return FReader && FReader->DeclaresNoNamespace(); }
  // The shared-string fast path (see TXmlReader::TryReadTextChild): at an element whose
  // content is just a child with plain text, that text; the cursor then stands on the
  // element's end tag.
  bool TryReadTextChild(char16_t child, std::u16string_view& text) {
    return FReader && !FEof && FReader->TryReadTextChild(child, text);
  }
  // Such a text lasts until the part's decoded block is refilled: f is called before that.
  void SetBeforeFill(std::function<void()> f) {
    if (FReader) FReader->SetBeforeFill(std::move(f));
  }
  bool Eof() const;
  // The current start tag closes itself.
  bool IsSimpleTag() const { return FReader && !FReader->AtEndElement() && FReader->IsEmptyElement(); }
  bool AtEndElement() const { return FReader && FReader->AtEndElement(); }
  // At an end tag: its raw name must be rawName (else XlsErr 4); moves past it and gives
  // true. Reaching the end of the part instead is XlsErr 4.
  bool AtEndElement(std::u16string_view rawName);
  bool AtEndElementAndPopAlternateContent(std::u16string_view rawName);
  void FinishTag();
  void FinishTagAndIgnoreChildren();
  void PushAlternateContent(TExcelFileFormat format);
  void PopAlternateContent();
  std::u16string AlternateContentNamespace() const;
  TExcelFileFormat CurrentFileFormat() const { return FCurrentFileFormat; }
  // Called with the local name of every element passed over after a chosen branch.
  std::function<void(const std::u16string&)> ProcessAlternates;

  // ---- names of the current element ----
  // The local name for elements of the default namespace, else "uri:local".
  std::u16string_view RecordName();
  // SwitchHash of RecordName, without building the qualified name when not needed.
  uint32_t RecordNameHash();
  // The local name's single character, 0 for longer names, whatever the namespace.
  char16_t RecordNameChar() const { return FReader ? FReader->LocalNameChar() : u'\0'; }
  const std::u16string& RecordLocalName() const { return FReader->LocalName(); }
  const std::u16string& RecordNameNN() const { return FReader->LocalName(); }
  const std::u16string& RecordRawName() const { return FReader->Name(); }
  const std::u16string& RecordNamespace() { return FReader->NamespaceURI(); }
  // The element is in the namespace whose elements are named without one.
  bool InDefaultNamespace();

  // ---- values (at a start tag; the cursor then stands after the element) ----
  std::u16string ReadValueAsString();
  void ReadValueAsString(std::u16string& text);
  int32_t ReadValueAsInt();
  double ReadValueAsDouble();
  // A number, or the code of the error the text names (isError then true).
  double ReadValueAsDoubleOrError(bool& isError);
  void ReadValueAsRichString(TRichString& value);
  std::u16string GetXml();
  std::u16string GetInnerXml();
  std::u16string ReadLegacyValue() { return GetInnerXml(); }

  // ---- attributes of the current tag ----
  const std::u16string& GetAttribute(std::u16string_view name) const { return FReader->GetAttribute(name); }
  const std::u16string& GetAttribute(std::u16string_view name, std::u16string_view namespaceUri) {
    return FReader->GetAttribute(name, namespaceUri);
  }
  // The attribute in the relationship namespace (r:id).
  const std::u16string& GetRelationship(std::u16string_view name) {
    return FReader->GetAttribute(name, OpenXmlNamespaces->RelationshipNamespace);
  }
  // An attribute with an empty value counts as absent.
  bool HasAttribute(std::u16string_view name) const { return !GetAttribute(name).empty(); }
  std::vector<TXlsxAttribute> GetAttributes();
  bool GetAttributeAsBool(std::u16string_view name, bool defaultValue) const;
  // -1 no value, 0 false, 1 true.
  int GetAttributeAsNullableBool(std::u16string_view name) const;
  int32_t GetAttributeAsInt(std::u16string_view name, int32_t defaultValue) const;
  bool GetAttributeAsNullableInt(std::u16string_view name, int32_t& value) const;
  int64_t GetAttributeAsLong(std::u16string_view name, int64_t defaultValue) const;
  double GetAttributeAsDouble(std::u16string_view name, double defaultValue) const;
  uint32_t GetAttributeAsHex(std::u16string_view name, uint32_t defaultValue) const;

private:
  TOpenXmlReader() = default;
  struct TXlState {
    std::unique_ptr<TXmlReader> Reader;
    std::unique_ptr<TPackagePartReader> Part;
    std::u16string DefaultNamespace;
  };
  void FreeCurrent();
  bool OpenPart(const std::u16string& partName, std::u16string_view defaultNamespace);
  void MissingPart(const std::u16string& partName);
  void TakeVocabularyOfWorkbook();
  // As asked, else in the other vocabulary.
  std::vector<TRelationship> RelationshipsByType(std::u16string_view partName, std::u16string_view relationshipType);
  std::u16string PackageRelationshipByType(std::u16string_view relationshipType);
  bool ReadRaw();
  bool Settle();
  bool IsMcElement();
  bool IsBranchEnd();
  void EnterAlternateContent();
  bool ChoiceIsSupported(const std::u16string& requiresText, std::u16string& ns);
  void SkipToEndOfAlternateContent();
  void SkipElementRaw();

  std::unique_ptr<TPackageReader> FPackage;
  std::unique_ptr<TPackagePartReader> FCurrentPart;
  std::unique_ptr<TXmlReader> FReader;
  std::vector<TXlState> FPendingReaders;
  std::vector<TExcelFileFormat> FAlternateContent;
  TExcelFileFormat FCurrentFileFormat = TExcelFileFormat::v2007;
  int32_t FReadingAlternateContent = 0;
  std::vector<std::u16string> FAltContentNamespaces;
  bool FNotXlsx = false;
  bool FEof = false;
  bool FRecoveryMode = false;
  TExcelFileErrorActions FErrorActions = TExcelFileErrorActions::ErrorOnXlsxMissingPart;
  std::u16string FMainFileName;
  std::u16string FWorkbookUri;
  std::u16string FDefaultNamespace;
  TEncryptionData* FEncryption = nullptr;  // the workbook object's, for this open
  std::u16string FNameBuffer;
  // What InDefaultNamespace found last: for this prefix, in this state of the
  // declarations (0: nothing; generations start at 1).
  uint64_t FCheckedGeneration = 0;
  std::u16string FCheckedPrefix;
  bool FCheckedIsDefault = false;
};

}  // namespace xlr
