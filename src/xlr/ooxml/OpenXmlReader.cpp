/*
 * Opens a zip package, or a bare XML stream, and gives the .xlsx loader a cursor over one part at
 * a time. The constructor finds the workbook through the package relationships and picks the
 * transitional or strict table. Each Select method first drops the current reader and part, then
 * opens the new one through OpenPart; PushPart and PopPart keep waiting parts on a stack. NextTag
 * reads one raw node and Settle resolves markup-compatibility AlternateContent around it, entering
 * a supported Choice or the Fallback and passing over the rest. Value and attribute readers work
 * on the current tag, and the value readers then move the cursor past it.
 */
#include "xlr/ooxml/OpenXmlReader.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "xlr/core/Convert.h"
#include "xlr/core/XlrHash.h"
#include "xlr/core/XlrMessages.h"
#include "xlr/model/FormulaMessages.h"
#include "xlr/model/XlrConvert.h"
#include "xlr/ooxml/XlsxSheetLoader.h"
#include "xlr/ooxml/XlsxValues.h"

namespace xlr {

namespace {

// Matched by local name alone, so an element of this name in any namespace counts as alternate
// content.
constexpr std::u16string_view AlternateContentName = u"AlternateContent";

// [[noreturn]] lets callers use it in place of a return value or a break.
[[noreturn]] void ThrowInvalid() { XlsMessages::ThrowException(TXlsErr::ErrExcelInvalid); }

// The same relationship type in the other vocabulary (transitional <-> strict), or empty.
std::u16string OtherVocabulary(std::u16string_view relationshipType) {
  // Transitional to strict is tried first; a type that is not transitional gives empty there, and
  // then strict to transitional is tried.
  std::u16string other = TOpenXmlNamespaces::TransitionalToStrict(relationshipType);
  if (other.empty()) other = TOpenXmlNamespaces::StrictToTransitional(relationshipType);
  return other;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// TOpenXmlManager

std::u16string TOpenXmlManager::ResolvePartUri(std::u16string_view baseUri, std::u16string_view target) {
  // A target that starts with '/' is already a package name and is returned as is, without its
  // ".." segments being resolved.
  if (!target.empty() && target[0] == u'/') return std::u16string(target);
  // The base's folder is everything before its last '/'; a base with no '/' gives an empty folder,
  // so joined starts with '/'. Example: "/xl/workbook.xml" and "worksheets/sheet1.xml" give
  // "/xl/worksheets/sheet1.xml".
  const size_t slash = baseUri.rfind(u'/');
  std::u16string joined(slash == std::u16string_view::npos ? std::u16string_view() : baseUri.substr(0, slash));
  joined += u'/';
  joined += target;
  // Each "/../" goes together with the segment before it. One pass, so that a target of
  // thousands of "../" costs no more than its length: a "/../" is dropped as soon as it is
  // complete, so the text before it never holds another one.
  std::u16string result;
  result.reserve(joined.size());
  for (char16_t c : joined) {
    result += c;
    const size_t n = result.size();
    // Example: "/xl/../media/a.png" reaches "/xl/../" with n = 7, so up = 3, and the '/' found
    // before index 2 is at 0. result is cut to "" and becomes "/", and the rest gives
    // "/media/a.png".
    if (c != u'/' || n < 4 || result.compare(n - 4, 4, u"/../") != 0) continue;
    const size_t up = n - 4;
    // A "/../" at the very start has no segment before it, and a missing '/' (npos) drops
    // everything; either way result is left as "/".
    const size_t segmentStart = up == 0 ? 0 : result.rfind(u'/', up - 1);
    result.resize(segmentStart == std::u16string::npos ? 0 : segmentStart);
    result += u'/';
  }
  return result;
}

// ---------------------------------------------------------------------------------------
// Creation

TOpenXmlReader::TOpenXmlReader(TStream& stream, bool& isStrict, bool throwWhenNoWorkbook, bool recoveryMode,
                               TExcelFileErrorActions errorActions, std::u16string mainFileName,
                               TEncryptionData* encryption, bool checkZipSignature, int64_t readAheadMin)
    : FRecoveryMode(recoveryMode),
      FErrorActions(errorActions),
      FMainFileName(std::move(mainFileName)),
      FEncryption(encryption) {
  // Set first so that the early return below leaves it defined; it turns true only when the
  // workbook is found through a strict relationship.
  isStrict = false;
  TStream* source = &stream;
  // Four bytes are read and the position restored, so the package reader later starts where the
  // caller's stream stood.
  if (checkZipSignature) {
    const int64_t pos = source->Position();
    uint8_t head[4] = {};
    const size_t n = source->Read(head, sizeof head);
    source->SetPosition(pos);
    // Fewer than four bytes is simply not a zip.
    if (n < 4 || head[0] != 0x50 || head[1] != 0x4B || head[2] != 0x03 || head[3] != 0x04) {
      // FPackage stays null, so every part selection after this returns false.
      FNotXlsx = true;
      return;
    }
  }
  FPackage = std::make_unique<TPackageReader>(*source, readAheadMin);
  // Without it no part has a content type: say so rather than fail on the first look-up.
  if (const std::u16string contentTypes = u"[Content_Types].xml"; !FPackage->PartExists(contentTypes))
    XlsMessages::ThrowException(TXlsErr::ErrMissingPart, {FMainFileName, contentTypes});
  const TOpenXmlNamespaces& transitional = TOpenXmlNamespaces::GetNamespaces(false);
  // Transitional is tried first; the strict relationship is looked up only when there is none, and
  // only then does the table switch to strict. TakeVocabularyOfWorkbook can still change it later.
  FWorkbookUri = FPackage->GetRelationshipByType(transitional.documentRelationshipType);
  if (FWorkbookUri.empty()) {
    const TOpenXmlNamespaces& strict = TOpenXmlNamespaces::GetNamespaces(true);
    FWorkbookUri = FPackage->GetRelationshipByType(strict.documentRelationshipType);
    if (!FWorkbookUri.empty()) {
      isStrict = true;
      OpenXmlNamespaces = &strict;
    }
  }
  // Without the throw FWorkbookUri stays empty, and SelectWorkbook then tries to open a part with
  // an empty name.
  if (FWorkbookUri.empty() && throwWhenNoWorkbook) ThrowInvalid();
}

TOpenXmlReader::~TOpenXmlReader() {
  // Readers go before the parts whose streams they read.
  FReader.reset();
  // Any parts waiting from PushPart are released after this.
  FCurrentPart.reset();
  while (!FPendingReaders.empty()) FPendingReaders.pop_back();
}

std::unique_ptr<TOpenXmlReader> TOpenXmlReader::CreateFromSimpleStream(TStream& stream, bool strict) {
  // The private default constructor leaves FPackage null, so every package look-up here returns
  // false or empty, and only the given stream is read.
  std::unique_ptr<TOpenXmlReader> reader(new TOpenXmlReader());
  reader->OpenXmlNamespaces = &TOpenXmlNamespaces::GetNamespaces(strict);
  reader->FReader = std::make_unique<TXmlReader>(stream);
  // Set so that InDefaultNamespace and RecordName work, as OpenPart would do for a part.
  reader->FDefaultNamespace = reader->OpenXmlNamespaces->MainNamespace;
  return reader;
}

// ---------------------------------------------------------------------------------------
// Part selection

void TOpenXmlReader::FreeCurrent() {
  // Called before every selection, so a selection that fails leaves no current part and HasPart
  // gives false.
  FReader.reset();
  FCurrentPart.reset();
  // FEof belongs to the reader just dropped; the next part starts unread.
  FEof = false;
}

void TOpenXmlReader::MissingPart(const std::u16string& partName) {
  // When recovering, or when the flag is not set, nothing is raised and the caller just gets
  // false.
  if (!FRecoveryMode && HasErrorAction(FErrorActions, TExcelFileErrorActions::ErrorOnXlsxMissingPart))
    XlsMessages::ThrowException(TXlsErr::ErrMissingPart, {FMainFileName, partName});
}

bool TOpenXmlReader::OpenPart(const std::u16string& partName, std::u16string_view defaultNamespace) {
  FreeCurrent();
  if (!FPackage) return false;
  std::unique_ptr<TPackagePartReader> part = FPackage->GetPart(partName);
  if (!part) {
    MissingPart(partName);
    return false;
  }
  FCurrentPart = std::move(part);
  FReader = std::make_unique<TXmlReader>(FCurrentPart->GetStream());
  FDefaultNamespace = std::u16string(defaultNamespace);
  // A generation of 0 never matches, so InDefaultNamespace does not reuse an answer found in the
  // previous part, whose reader and default namespace differ.
  FCheckedGeneration = 0;
  return true;
}

void TOpenXmlReader::SelectWorkbook(bool& macroEnabled, bool& isTemplate) {
  macroEnabled = false;
  isTemplate = false;
  // Done before OpenPart so that the MainNamespace passed as the default matches the workbook's
  // root element.
  if (FPackage) TakeVocabularyOfWorkbook();
  if (!OpenPart(FWorkbookUri, OpenXmlNamespaces->MainNamespace)) return;
  const std::u16string& contentType = FCurrentPart->ContentType();
  // Both flags come from the part's content type alone; a macro-enabled template sets both of
  // them.
  macroEnabled = contentType == TOpenXmlContentTypes::MacroEnabledWorkbook ||
                 contentType == TOpenXmlContentTypes::MacroEnabledTemplate;
  isTemplate =
      contentType == TOpenXmlContentTypes::Template || contentType == TOpenXmlContentTypes::MacroEnabledTemplate;
}

// Packages exist whose relationships use one vocabulary and whose parts the other (a
// transitional officeDocument relationship to a strict workbook, or the reverse). The
// parts' names are what the loader matches, so the table follows the workbook's root
// element; relationship types are looked up in either vocabulary.
void TOpenXmlReader::TakeVocabularyOfWorkbook() {
  // A separate read of the workbook part, only to see its root; the part is opened again later by
  // OpenPart.
  const std::unique_ptr<TPackagePartReader> part = FPackage->GetPart(FWorkbookUri);
  if (!part) return;  // reported when the part is opened
  TXmlReader root(part->GetStream());
  if (!root.Read()) return;
  const std::u16string& ns = root.NamespaceURI();
  if (ns == OpenXmlNamespaces->MainNamespace) return;
  const TOpenXmlNamespaces& other = TOpenXmlNamespaces::GetNamespaces(!OpenXmlNamespaces->IsStrict);
  // A root in neither table's main namespace leaves the table as it was.
  if (ns == other.MainNamespace) OpenXmlNamespaces = &other;
}

std::vector<TRelationship> TOpenXmlReader::RelationshipsByType(std::u16string_view partName,
                                                               std::u16string_view relationshipType) {
  std::vector<TRelationship> rels = FPackage->GetRelationshipsByType(partName, relationshipType);
  // The other vocabulary is tried only when the asked one finds nothing, so the two are never
  // mixed in one result.
  if (rels.empty()) {
    const std::u16string other = OtherVocabulary(relationshipType);
    if (!other.empty()) rels = FPackage->GetRelationshipsByType(partName, other);
  }
  return rels;
}

std::u16string TOpenXmlReader::PackageRelationshipByType(std::u16string_view relationshipType) {
  std::u16string target = FPackage->GetRelationshipByType(relationshipType);
  if (target.empty()) {
    const std::u16string other = OtherVocabulary(relationshipType);
    if (!other.empty()) target = FPackage->GetRelationshipByType(other);
  }
  return target;
}

bool TOpenXmlReader::SelectWorkbookPart(std::u16string_view relationshipType, std::u16string_view defaultNamespace) {
  FreeCurrent();
  if (!FPackage) return false;
  const std::vector<TRelationship> rels = RelationshipsByType(FWorkbookUri, relationshipType);
  if (rels.empty()) return false;
  // Only the first relationship of that type is used, and its target is resolved against the
  // workbook's URI.
  return OpenPart(ResolvePartUri(FWorkbookUri, rels.front().Target), defaultNamespace);
}

bool TOpenXmlReader::SelectSST() {
  return SelectWorkbookPart(OpenXmlNamespaces->sharedStringsRelationshipType, OpenXmlNamespaces->MainNamespace);
}

bool TOpenXmlReader::SelectStyles() {
  return SelectWorkbookPart(OpenXmlNamespaces->stylesRelationshipType, OpenXmlNamespaces->MainNamespace);
}

bool TOpenXmlReader::SelectSheet(std::u16string_view relationshipId) {
  return SelectPart(relationshipId, OpenXmlNamespaces->MainNamespace);
}

bool TOpenXmlReader::SelectPart(std::u16string_view relationshipId, std::u16string_view defaultNamespace) {
  FreeCurrent();
  if (!FPackage) return false;
  const TRelationship rel = FPackage->GetRelationship(FWorkbookUri, relationshipId);
  const std::u16string partName = ResolvePartUri(FWorkbookUri, rel.Target);
  // An external target names no part in the package, so it is handled like a missing one: raised
  // or false by MissingPart.
  if (rel.TargetMode == TTargetMode::External) {
    MissingPart(partName);
    return false;
  }
  return OpenPart(partName, defaultNamespace);
}

bool TOpenXmlReader::SelectMasterPartFromType(std::u16string_view relationshipType,
                                              std::u16string_view defaultNamespace) {
  FreeCurrent();
  if (!FPackage) return false;
  const std::u16string partName = PackageRelationshipByType(relationshipType);
  if (partName.empty()) return false;
  return OpenPart(partName, defaultNamespace);
}

bool TOpenXmlReader::SelectMasterPartFromUri(std::u16string_view partName, std::u16string_view defaultNamespace) {
  return OpenPart(std::u16string(partName), defaultNamespace);
}

void TOpenXmlReader::PushPart() {
  // The reader and part move into the stack, leaving FReader null, so HasPart is false until
  // another part is opened.
  FPendingReaders.push_back(TXlState{std::move(FReader), std::move(FCurrentPart), FDefaultNamespace});
  FEof = false;
}

void TOpenXmlReader::PopPart() {
  // Drops whatever was opened after the matching PushPart; with an empty stack nothing is left
  // current.
  FreeCurrent();
  if (FPendingReaders.empty()) return;
  TXlState& top = FPendingReaders.back();
  FReader = std::move(top.Reader);
  FCurrentPart = std::move(top.Part);
  FDefaultNamespace = std::move(top.DefaultNamespace);
  // The restored reader's namespace state does not match the cache left by the part just closed.
  FCheckedGeneration = 0;
  FPendingReaders.pop_back();
}

bool TOpenXmlReader::SelectFromCurrentPartAndPush(std::u16string_view relationshipId,
                                                  std::u16string_view defaultNamespace) {
  if (!FCurrentPart) return false;
  const TRelationship& rel = FCurrentPart->GetRelationship(relationshipId);
  const std::u16string partName = ResolvePartUri(FCurrentPart->Uri(), rel.Target);
  // Pushed before the external check, so even on a false result the caller must call PopPart to
  // get the waiting part back.
  PushPart();
  if (rel.TargetMode == TTargetMode::External) {
    MissingPart(partName);
    return false;
  }
  return OpenPart(partName, defaultNamespace);
}

bool TOpenXmlReader::HasWorkbookPart(std::u16string_view relationshipType) {
  return FPackage && !RelationshipsByType(FWorkbookUri, relationshipType).empty();
}

std::vector<std::u16string> TOpenXmlReader::GetUrisForCurrentPartRelationship(std::u16string_view relationshipType) {
  std::vector<std::u16string> result;
  if (!FCurrentPart) return result;
  for (const TRelationship& rel : RelationshipsByType(FCurrentPart->Uri(), relationshipType))
    result.push_back(ResolvePartUri(FCurrentPart->Uri(), rel.Target));
  return result;
}

std::u16string TOpenXmlReader::GetUriForRelationship(std::u16string_view relationshipType) {
  return FPackage ? PackageRelationshipByType(relationshipType) : std::u16string();
}

std::u16string TOpenXmlReader::GetExternalLink(std::u16string_view id) {
  if (!FCurrentPart) return {};
  // The target is returned as written, without being resolved, as an external target is not a part
  // name.
  return FCurrentPart->GetRelationship(id).Target;
}

std::u16string TOpenXmlReader::GetRelationshipType(std::u16string_view id) {
  if (!FCurrentPart) return {};
  return FCurrentPart->GetRelationship(id).RelType;
}

// ---------------------------------------------------------------------------------------
// Walking and alternate content

bool TOpenXmlReader::ReadRaw() {
  if (!FReader->Read()) {
    // FEof stays set until FreeCurrent or PushPart clears it, so NextTag reads nothing more from
    // this part.
    FEof = true;
    return false;
  }
  return true;
}

bool TOpenXmlReader::Eof() const { return !FReader || FEof; }

bool TOpenXmlReader::NextTag() {
  if (!FReader || FEof) return false;
  if (!ReadRaw()) return false;
  return Settle();
}

// Resolves alternate content at the current node until a node for the loader stands
// there. Iterative, so that deep nesting cannot exhaust the stack.
bool TOpenXmlReader::Settle() {
  for (;;) {
    // Resolving AlternateContent here can read up to the end of the part.
    if (FEof) return false;
    const std::u16string& local = FReader->LocalName();
    const bool isEnd = FReader->AtEndElement();
    if (local.size() == AlternateContentName.size() && local == AlternateContentName) {
      // An end tag of AlternateContent is met after its chosen branch was left; an empty one has
      // no branches. Both are passed over.
      if (isEnd || FReader->IsEmptyElement()) {
        if (!ReadRaw()) return false;
        continue;
      }
      // FReadingAlternateContent counts branches entered and not yet left; a branch opened when
      // the count is already past 100 makes the file invalid.
      if (FReadingAlternateContent > 100) ThrowInvalid();
      EnterAlternateContent();
      continue;
    }
    // The end of an entered Choice or Fallback: the branch is left, the other branches are passed
    // over up to the AlternateContent's end tag, and the read past that is settled again.
    if (isEnd && FReadingAlternateContent > 0 && IsBranchEnd()) {
      --FReadingAlternateContent;
      FAltContentNamespaces.pop_back();
      SkipToEndOfAlternateContent();
      if (!ReadRaw()) return false;
      continue;
    }
    return true;
  }
}

bool TOpenXmlReader::IsMcElement() {
  return FReader->NamespaceURI() == TOpenXmlExtraNamespaces::MarkupCompatibility;
}

bool TOpenXmlReader::IsBranchEnd() {
  const std::u16string& local = FReader->LocalName();
  // The cheap local-name test comes first; the namespace is compared only for a Choice or a
  // Fallback.
  return (local == u"Choice" || local == u"Fallback") && IsMcElement();
}

// At a non-empty AlternateContent start tag: enters the first branch that applies, or
// passes over the whole element. The reader then stands on the next node to settle.
void TOpenXmlReader::EnterAlternateContent() {
  // The element is not empty, so it must have a next node; the end of the part here makes the file
  // invalid.
  if (!ReadRaw()) ThrowInvalid();
  for (;;) {
    // Any child not entered is passed over whole, so an end tag met here is the AlternateContent's
    // own.
    if (FReader->AtEndElement()) {  // the AlternateContent's end: no branch applied
      ReadRaw();
      return;
    }
    const std::u16string& local = FReader->LocalName();
    std::u16string ns;
    bool enter = false;
    if (local == u"Choice" && IsMcElement())
      enter = ChoiceIsSupported(FReader->GetAttribute(u"Requires"), ns);
    else if (local == u"Fallback" && IsMcElement())
      enter = true;
    if (enter) {
      // The empty branch counts as chosen: the rest of the element is passed over and the cursor
      // moves past its end tag.
      if (FReader->IsEmptyElement()) {  // an empty branch: nothing to read
        SkipToEndOfAlternateContent();
        ReadRaw();
        return;
      }
      ++FReadingAlternateContent;
      // The branch's namespace is kept until Settle meets the branch's end tag and pops it.
      FAltContentNamespaces.push_back(std::move(ns));
      if (!ReadRaw()) ThrowInvalid();
      return;
    }
    // A branch not chosen, or an element of some other kind, is passed over with its children; the
    // cursor then stands on the next sibling.
    SkipElementRaw();
  }
}

// Requires holds prefixes separated by spaces only, each resolved through the declarations in
// scope. Every prefix must map to a namespace the current file format allows, otherwise the result
// is false. Example: "p q", with p bound to Drawing2010 and q to Spreadsheet2010, is false under
// v2010 but true under v2013, and ns becomes the Drawing2010 URI. Requires that is empty or all
// spaces also gives false.
bool TOpenXmlReader::ChoiceIsSupported(const std::u16string& requiresText, std::u16string& ns) {
  const bool allow2010 = FCurrentFileFormat >= TExcelFileFormat::v2010;
  const bool allow2013 = FCurrentFileFormat >= TExcelFileFormat::v2013;
  using X = TOpenXmlExtraNamespaces;
  bool any = false;
  size_t i = 0;
  while (i < requiresText.size()) {
    while (i < requiresText.size() && requiresText[i] == u' ') ++i;
    size_t j = i;
    while (j < requiresText.size() && requiresText[j] != u' ') ++j;
    if (j > i) {
      const std::u16string& uri = FReader->FindNamespace(std::u16string_view(requiresText).substr(i, j - i));
      const bool in2010 = uri == X::Drawing2010 || uri == X::Spreadsheet2009 || uri == X::Chart2007;
      const bool in2013 =
          uri == X::Spreadsheet2010 || uri == X::TimeSlicer2012 || uri == X::Slicer2012 || uri == X::WebExtension2010;
      if (!((in2010 && allow2010) || (in2013 && allow2013))) return false;
      if (!any) ns = uri;
      any = true;
    }
    i = j;
  }
  return any;
}

// From inside an AlternateContent (after its chosen branch, or at an empty branch) to its
// end tag, counting the AlternateContent elements nested in what is passed over.
void TOpenXmlReader::SkipToEndOfAlternateContent() {
  // Counts the non-empty AlternateContent start tags passed, so that an end tag belonging to one
  // of them is not taken for the end of the enclosing element.
  int nested = 0;
  for (;;) {
    if (!ReadRaw()) ThrowInvalid();
    const std::u16string& local = FReader->LocalName();
    if (local == AlternateContentName) {
      if (FReader->AtEndElement()) {
        // The reader is left on the enclosing AlternateContent's end tag, which the callback does
        // not see; the caller reads past it.
        if (nested == 0) return;
        --nested;
      } else if (!FReader->IsEmptyElement()) {
        ++nested;
      }
    }
    // Every other node read here, end tags included, goes to ProcessAlternates by its local name.
    if (ProcessAlternates) ProcessAlternates(local);
  }
}

// Passes over the current start tag's element; the reader then stands on the node after.
void TOpenXmlReader::SkipElementRaw() {
  if (!FReader->IsEmptyElement()) {
    // depth counts the elements still open, starting with the current one; an empty child opens
    // nothing.
    int depth = 1;
    while (depth > 0) {
      if (!ReadRaw()) ThrowInvalid();
      if (FReader->AtEndElement())
        --depth;
      else if (!FReader->IsEmptyElement())
        ++depth;
    }
  }
  // A raw read: the node after may be alternate content, which callers settle themselves.
  ReadRaw();
}

bool TOpenXmlReader::AtEndElement(std::u16string_view rawName) {
  if (!FReader || FEof) ThrowInvalid();
  if (!FReader->AtEndElement()) return false;
  // A wrong name means the tags do not nest as the loader expects. The result of NextTag is not
  // needed here: reaching the end of the part only sets FEof.
  if (FReader->Name() != rawName) ThrowInvalid();
  NextTag();
  return true;
}

bool TOpenXmlReader::AtEndElementAndPopAlternateContent(std::u16string_view rawName) {
  if (!AtEndElement(rawName)) return false;
  PopAlternateContent();
  return true;
}

void TOpenXmlReader::FinishTag() {
  if (!FReader || FEof) ThrowInvalid();
  // At a start tag with content the cursor moves into the element. If the first node there is the
  // element's own end tag, it moves past that too. Example: at "<a></a>" it lands after the
  // element, while at "<a><b/></a>" it lands on <b/>.
  const bool wasStart = !FReader->AtEndElement() && !FReader->IsEmptyElement();
  if (wasStart) {
    const std::u16string rawName = FReader->Name();
    // A start tag with nothing after it in the part makes the file invalid.
    if (!NextTag()) ThrowInvalid();
    if (FReader->AtEndElement() && FReader->Name() == rawName) NextTag();
    return;
  }
  NextTag();
}

void TOpenXmlReader::FinishTagAndIgnoreChildren() {
  if (!FReader || FEof) ThrowInvalid();
  if (FReader->AtEndElement()) {
    NextTag();
    return;
  }
  SkipElementRaw();
  // SkipElementRaw reads raw nodes, so the node it lands on may still be alternate content to
  // resolve.
  Settle();
}

void TOpenXmlReader::PushAlternateContent(TExcelFileFormat format) {
  // The formats form a stack matched by PopAlternateContent; ChoiceIsSupported checks Requires
  // against the top format.
  FAlternateContent.push_back(FCurrentFileFormat);
  FCurrentFileFormat = format;
}

void TOpenXmlReader::PopAlternateContent() {
  // A pop with nothing pushed is ignored and leaves the current format.
  if (FAlternateContent.empty()) return;
  FCurrentFileFormat = FAlternateContent.back();
  FAlternateContent.pop_back();
}

std::u16string TOpenXmlReader::AlternateContentNamespace() const {
  // The namespace of the innermost Choice entered; empty when inside a Fallback or outside any
  // branch.
  return FAltContentNamespaces.empty() ? std::u16string() : FAltContentNamespaces.back();
}

// ---------------------------------------------------------------------------------------
// Names

bool TOpenXmlReader::InDefaultNamespace() {
  // Elements mostly have the prefix the one before had: the answer for a prefix is kept
  // while the declarations in scope, and the default namespace, stay the same.
  const uint64_t generation = FReader->NamespaceStack().Generation();
  const std::u16string& prefix = FReader->Prefix();
  if (generation == FCheckedGeneration && prefix == FCheckedPrefix) return FCheckedIsDefault;
  // Compared as bytes: the character-wise comparison of long URIs showed in profiles.
  const std::u16string& uri = FReader->NamespaceURI();
  // Sizes are compared first, so memcmp only runs over URIs of equal length; the count is in
  // bytes, two for each char16_t.
  const bool isDefault = uri.size() == FDefaultNamespace.size() &&
                         std::memcmp(uri.data(), FDefaultNamespace.data(), uri.size() * sizeof(char16_t)) == 0;
  // The cache is updated on every check, so the next element with the same prefix and declarations
  // costs one comparison.
  FCheckedGeneration = generation;
  FCheckedPrefix = prefix;
  FCheckedIsDefault = isDefault;
  return isDefault;
}

std::u16string_view TOpenXmlReader::RecordName() {
  if (InDefaultNamespace()) return FReader->LocalName();
  // FNameBuffer is reused, so the view returned stays valid only until the next call. Example:
  // local name "ext" in namespace "u" gives "u:ext".
  FNameBuffer = FReader->NamespaceURI();
  FNameBuffer += u':';
  FNameBuffer += FReader->LocalName();
  return FNameBuffer;
}

uint32_t TOpenXmlReader::RecordNameHash() { return SwitchHash(RecordName()); }

// ---------------------------------------------------------------------------------------
// Values

void TOpenXmlReader::ReadValueAsString(std::u16string& text) {
  if (!FReader || FEof) ThrowInvalid();
  // An element that closes itself gives an empty text.
  if (FReader->IsEmptyElement()) {
    text.clear();
    NextTag();
    return;
  }
  if (!FReader->TryReadElementContentAsString(text)) throw EXlrException(u"Invalid XML file.");
  NextTag();  // past the end tag the text read stopped at
}

std::u16string TOpenXmlReader::ReadValueAsString() {
  std::u16string text;
  ReadValueAsString(text);
  return text;
}

// Trimmed before conversion, so spaces around the number are accepted.
int32_t TOpenXmlReader::ReadValueAsInt() { return Convert::ToInt32(Trim(ReadValueAsString())); }

double TOpenXmlReader::ReadValueAsDouble() {
  const std::u16string text = ReadValueAsString();
  double value = 0;
  // The invariant parse is tried first; only text it rejects goes to the general conversion.
  if (!TryParseInvariantDouble(text, value)) value = Convert::ToDouble(text);
  return value;
}

double TOpenXmlReader::ReadValueAsDoubleOrError(bool& isError) {
  const std::u16string text = ReadValueAsString();
  double value = 0;
  isError = !ConvertToNumber(text, CultureInfo::InvariantCulture, value);
  // Text that is not a number is taken as an error name, and its code is returned as a double.
  if (isError) value = static_cast<double>(TFormulaMessages::StringToErrCode(text, false));
  return value;
}

void TOpenXmlReader::ReadValueAsRichString(TRichString& value) { LoadRichStringFromXml(*this, value); }

std::u16string TOpenXmlReader::GetXml() {
  if (!FReader || FEof) ThrowInvalid();
  std::u16string xml = FReader->ReadOuterXml();
  // An empty result makes the file invalid.
  if (xml.empty()) ThrowInvalid();
  // ReadOuterXml moves past the element; at the end of the part only FEof is set, otherwise the
  // node reached is settled like one read by NextTag.
  if (FReader->Eof())
    FEof = true;
  else
    Settle();
  return xml;
}

std::u16string TOpenXmlReader::GetInnerXml() {
  if (!FReader || FEof) ThrowInvalid();
  // A self-closed element has no inner XML; the cursor just moves past it.
  if (FReader->IsEmptyElement()) {
    NextTag();
    return {};
  }
  std::u16string xml = FReader->ReadUntilCloseTag();
  NextTag();
  return xml;
}

// ---------------------------------------------------------------------------------------
// Attributes

std::vector<TXlsxAttribute> TOpenXmlReader::GetAttributes() {
  std::vector<TXlsxAttribute> result;
  for (TXmlAtt& att : FReader->GetAttributes()) {
    TXlsxAttribute a;
    // Looked up before att.Prefix is moved below, which would leave the prefix empty.
    a.Namespace = FReader->FindAttNamespace(att.Prefix);
    a.Name = std::move(att.Name);
    a.Value = std::move(att.Value);
    a.Prefix = std::move(att.Prefix);
    result.push_back(std::move(a));
  }
  return result;
}

bool TOpenXmlReader::GetAttributeAsBool(std::u16string_view name, bool defaultValue) const {
  const std::u16string& value = GetAttribute(name);
  // Here, as in each converter below, an attribute that is missing and one with an empty value
  // both give the default.
  return value.empty() ? defaultValue : XlsxBoolean(value);
}

int TOpenXmlReader::GetAttributeAsNullableBool(std::u16string_view name) const {
  const std::u16string& value = GetAttribute(name);
  // Example: a missing or empty attribute gives -1; otherwise XlsxBoolean decides between 1 and 0.
  if (value.empty()) return -1;
  return XlsxBoolean(value) ? 1 : 0;
}

int32_t TOpenXmlReader::GetAttributeAsInt(std::u16string_view name, int32_t defaultValue) const {
  const std::u16string& value = GetAttribute(name);
  return value.empty() ? defaultValue : XlsxInt32(value);
}

bool TOpenXmlReader::GetAttributeAsNullableInt(std::u16string_view name, int32_t& value) const {
  const std::u16string& text = GetAttribute(name);
  if (text.empty()) return false;
  // value is written only when the attribute has text; with none it keeps what it held.
  value = XlsxInt32(text);
  return true;
}

int64_t TOpenXmlReader::GetAttributeAsLong(std::u16string_view name, int64_t defaultValue) const {
  const std::u16string& value = GetAttribute(name);
  return value.empty() ? defaultValue : XlsxInt64(value);
}

double TOpenXmlReader::GetAttributeAsDouble(std::u16string_view name, double defaultValue) const {
  const std::u16string& value = GetAttribute(name);
  return value.empty() ? defaultValue : XlsxDouble(value);
}

uint32_t TOpenXmlReader::GetAttributeAsHex(std::u16string_view name, uint32_t defaultValue) const {
  const std::u16string& value = GetAttribute(name);
  return value.empty() ? defaultValue : XlsxHex(value);
}

}  // namespace xlr
