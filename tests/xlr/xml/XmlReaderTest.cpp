#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "xlr/core/Utf.h"
#include "xlr/core/XlrMessages.h"
#include "xlr/xml/XmlReader.h"

using namespace xlr;

namespace {

std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

std::vector<uint8_t> Utf16(std::string_view utf8, bool bigEndian, bool bom) {
  std::vector<uint8_t> out;
  auto put = [&](char16_t c) {
    out.push_back(static_cast<uint8_t>(bigEndian ? c >> 8 : c));
    out.push_back(static_cast<uint8_t>(bigEndian ? c : c >> 8));
  };
  if (bom) put(0xFEFF);
  for (char16_t c : Utf8ToUtf16(utf8)) put(c);
  return out;
}

std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EXlrException& e) {
    return "error: " + Utf16ToUtf8(e.Message());
  }
  return "(no error)";
}

// Every node as "name", "name/" (empty), "/name" (end), attributes in brackets.
std::string Trace(const std::vector<uint8_t>& bytes) {
  std::string out;
  const std::string err = ErrorOf([&] {
    TMemoryStream s(bytes);
    TXmlReader r(s);
    while (r.Read()) {
      if (!out.empty()) out += ' ';
      if (r.AtEndElement()) out += '/';
      out += Utf16ToUtf8(r.Name());
      if (r.AttributeCount() > 0) {
        out += '[';
        bool first = true;
        for (const TXmlAtt& a : r.GetAttributes()) {
          if (!first) out += ',';
          first = false;
          out += Utf16ToUtf8(a.Prefix.empty() ? a.Name : a.Prefix + u":" + a.Name) + "=" + Utf16ToUtf8(a.Value);
        }
        out += ']';
      }
      if (r.IsEmptyElement()) out += '/';
    }
  });
  return err == "(no error)" ? out : (out.empty() ? err : out + " " + err);
}

// The text of the first element <t>, or the error it raises.
std::string TextOf(const std::vector<uint8_t>& bytes) {
  std::string text;
  const std::string err = ErrorOf([&] {
    TMemoryStream s(bytes);
    TXmlReader r(s);
    while (r.Read() && r.LocalName() != u"t") {
    }
    text = Utf16ToUtf8(r.ReadElementContentAsString());
  });
  return err == "(no error)" ? text : err;
}

struct Doc {
  explicit Doc(std::string_view xml) : Stream(Bytes(xml)), Reader(Stream) {}
  TMemoryStream Stream;
  TXmlReader Reader;
  // Moves to the next tag with this name (as written, "/" in front for an end tag).
  void To(std::string_view node) {
    while (Reader.Read()) {
      if ((Reader.AtEndElement() ? "/" : "") + Utf16ToUtf8(Reader.Name()) == node) return;
    }
    FAIL() << "no " << node;
  }
};

}  // namespace

TEST(XmlReader, DetectsTheEncodingFromTheFirstBytes) {
  const std::string doc = "<a x=\"\xC3\xA9\">t\xE2\x82\xAC</a>";
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::string trace;
  };
  std::vector<uint8_t> oddTail = Utf16("<a/><b/>", false, true);
  oddTail.push_back('<');
  std::vector<uint8_t> utf8Bom = Bytes("\xEF\xBB\xBF" + doc);
  const Case cases[] = {
      {"UTF-8 without mark", Bytes(doc), "a[x=\xC3\xA9] /a"},
      {"UTF-8 with mark", utf8Bom, "a[x=\xC3\xA9] /a"},
      {"UTF-16 LE with mark", Utf16(doc, false, true), "a[x=\xC3\xA9] /a"},
      {"UTF-16 LE without mark", Utf16(doc, false, false), "a[x=\xC3\xA9] /a"},
      {"UTF-16 BE with mark", Utf16(doc, true, true), "a[x=\xC3\xA9] /a"},
      {"UTF-16 BE without mark", Utf16(doc, true, false), "a[x=\xC3\xA9] /a"},
      {"declared encoding is not read", Bytes("<?xml version=\"1.0\" encoding=\"windows-1252\"?><a x=\"\xE9\"/>"),
       "a[x=\xEF\xBF\xBD]/"},
      {"empty part", {}, ""},
      {"two bytes", Bytes("<a"), "error: Invalid XML file."},
      {"odd byte at the end of UTF-16", oddTail, "a/ b/"},
  };
  for (const Case& c : cases) EXPECT_EQ(Trace(c.bytes), c.trace) << c.what;
  // Element text in each encoding.
  EXPECT_EQ(TextOf(Utf16("<t>a\xE2\x82\xAC" "b</t>", true, false)), "a\xE2\x82\xAC" "b");
}

TEST(XmlReader, ReadsTagsAndSkipsCommentsCDataAndInstructions) {
  struct Case {
    const char* xml;
    std::string trace;
  };
  const Case cases[] = {
      {"<?xml version=\"1.0\"?>\n<a><b x='1' y = \"2\"/><c></c></a>", "a b[x=1,y=2]/ c /c /a"},
      {"<a>text <!-- <b> --> more <![CDATA[<c>]]><d/><?pi <e>?></a>", "a d/ /a"},
      {"<x:a xmlns:x=\"u\" x:k=\"v\"/>", "x:a[x:k=v]/"},
      {"<a >< /a>", "a error: Invalid XML file."},
      {"<!DOCTYPE a [<!ENTITY e \"x\">]><a/>", "error: Invalid XML file."},
      {"<a><!x></a>", "a error: Invalid XML file."},
      {"<a><!-- a -- b --></a>", "a error: Invalid XML file."},
      {"<a><!-- never closed", "a error: Reached the end of the xml file."},
      {"<a><![CDATA[ never closed", "a error: Reached the end of the xml file."},
      {"<a><![CDAT[x]]></a>", "a error: Invalid XML file."},
      {"<a/ >", "error: Invalid XML file."},
      {"<a b></a>", "error: Invalid XML file."},
      {"<a b=1></a>", "error: Invalid XML file."},
      {"<a b=\"never closed", "error: Invalid XML file."},
      {"<a b=\"&bad;\"/>", "error: Invalid XML file."},
      {"<a><b", "a error: Invalid XML file."},
  };
  for (const Case& c : cases) EXPECT_EQ(Trace(Bytes(c.xml)), c.trace) << c.xml;
}

TEST(XmlReader, DecodesReferencesEscapesAndLineEnds) {
  struct Case {
    const char* text;  // inside <t>...</t>
    std::string expected;
  };
  const Case cases[] = {
      {"a&amp;b&#65;&#x42;_x0043_", "a&bABC"},
      {"&lt;&gt;&quot;&apos;", "<>\"'"},
      {"_x00G1_", "_x00G1_"},
      {"_x004_1", "_x004_1"},
      {"_x00411", "_x00411"},
      {"_x005F_x0041_", "_x0041_"},
      {"__x0041_", "_A"},
      {"&#x1F600;", "\xF0\x9F\x98\x80"},
      {"&nbsp;", "error: Invalid XML file."},
      {"&abcdefghijk;", "error: Invalid XML file."},
      {"&#X41;", "error: 'X41' is not a valid integer value"},
      {"&#x110000;", "error: Invalid XML file."},
      {"&#99999999;", "error: Invalid XML file."},
      {"a\r\nb\rc\nd", "a\nb\nc\nd"},
      {"ab<!-- comment -->cd", "abcd"},
      {"a<![CDATA[<&amp;\r\n]]]>c", "a<&amp;\r\n]c"},
      {"a<?pi x?>b", "ab"},
      {"a<b/>c", "error: Invalid XML file."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextOf(Bytes(std::string("<r><t>") + c.text + "</t><z/></r>")), c.expected) << c.text;
  }
  EXPECT_EQ(TextOf(Bytes("<t>never closed")), "error: Invalid XML file.");
  // Text is searched eight characters at a time: what stops it is found at any place among
  // them, and a NUL byte is a character of the text.
  for (size_t at = 0; at <= 20; ++at) {
    const std::string plain = "abcdefghijklmnopqrst";
    const std::string text = plain.substr(0, at) + "&amp;\r\n_x0041_" + plain.substr(at);
    EXPECT_EQ(TextOf(Bytes("<r><t>" + text + "</t><z/></r>")), plain.substr(0, at) + "&\nA" + plain.substr(at)) << at;
  }
  const std::string withNul("a\0bcdefghij\0\0k&amp;\0", 20);
  EXPECT_EQ(TextOf(Bytes("<r><t>" + withNul + "</t><z/></r>")), std::string("a\0bcdefghij\0\0k&\0", 16));
  // In attribute values line ends stay as written; references and escapes are decoded.
  Doc d("<a v=\"1\r\n2\r3&amp;_x0034_\" w='\"'/>");
  ASSERT_TRUE(d.Reader.Read());
  EXPECT_EQ(d.Reader.GetAttribute(u"v"), u"1\r\n2\r3&4");
  EXPECT_EQ(d.Reader.GetAttribute(u"w"), u"\"");
  EXPECT_EQ(d.Reader.GetAttribute(u"missing"), u"");
}

TEST(XmlReader, ElementContentReadersMoveOnAsDocumented) {
  Doc d("<r><e/><t> 42 </t><n>x</n><c><k/></c><last/></r>");
  d.To("e");
  EXPECT_EQ(d.Reader.ReadElementContentAsString(), u"");
  EXPECT_EQ(d.Reader.Name(), u"t");  // moved on
  EXPECT_EQ(d.Reader.ReadElementContentAsInt(), 42);
  EXPECT_EQ(d.Reader.Name(), u"n");
  EXPECT_EQ(ErrorOf([&] { d.Reader.ReadElementContentAsInt(); }), "error: 'x' is not a valid integer value");
  EXPECT_EQ(d.Reader.Name(), u"c");  // the text was read before it failed to convert
  std::u16string text = u"stale";
  EXPECT_FALSE(d.Reader.TryReadElementContentAsString(text));
  EXPECT_EQ(text, u"");
  // The child is not lost: the next Read lands on it.
  ASSERT_TRUE(d.Reader.Read());
  EXPECT_EQ(d.Reader.Name(), u"k");
  EXPECT_EQ(ErrorOf([&] { d.Reader.ReadStartElement(u"other"); }), "error: Invalid XML file.");
  d.Reader.ReadStartElement(u"k");
  EXPECT_TRUE(d.Reader.AtEndElement());
  EXPECT_EQ(d.Reader.Name(), u"c");
}

TEST(XmlReader, FindsTwelveAttributesByNameAndNamespace) {
  std::string xml = "<r xmlns:p=\"urn:p\"><a";
  for (int i = 1; i <= 12; ++i) xml += " k" + std::to_string(i) + "=\"v" + std::to_string(i) + "\"";
  xml += " p:id=\"rId7\"/><b";
  for (int i = 1; i <= 12; ++i) xml += " k" + std::to_string(i) + "=\"\"";
  xml += " q:x=\"undeclared\"/></r>";
  Doc d(xml);
  d.To("a");
  EXPECT_EQ(d.Reader.AttributeCount(), 13);
  for (int i = 1; i <= 12; ++i) {
    EXPECT_EQ(Utf16ToUtf8(d.Reader.GetAttribute(Utf8ToUtf16("k" + std::to_string(i)))), "v" + std::to_string(i));
    EXPECT_EQ(Utf16ToUtf8(d.Reader.GetAttribute(Utf8ToUtf16("k" + std::to_string(i)), u"")), "v" + std::to_string(i));
  }
  EXPECT_EQ(d.Reader.GetAttribute(u"id", u"urn:p"), u"rId7");
  EXPECT_EQ(d.Reader.GetAttribute(u"id", u"urn:other"), u"");
  const auto all = d.Reader.GetAttributes();
  ASSERT_EQ(all.size(), 13u);
  EXPECT_EQ(all[11].Name, u"k12");
  EXPECT_EQ(all[12].Prefix, u"p");
  // Beyond the first eleven an undeclared prefix is found when the tag is read.
  EXPECT_EQ(ErrorOf([&] { d.Reader.Read(); }), "error: Namespace not found.");
}

TEST(XmlReader, KeepsNamespaceDeclarationsInScopeUntilTheNextMove) {
  Doc d("<r xmlns=\"urn:d\"><x:a xmlns:x=\"urn:x\"><x:b/></x:a><x:c/><e/></r>");
  d.To("r");
  EXPECT_EQ(d.Reader.NamespaceURI(), u"urn:d");
  d.To("x:b");
  EXPECT_EQ(d.Reader.NamespaceURI(), u"urn:x");
  EXPECT_EQ(d.Reader.LocalName(), u"b");
  EXPECT_EQ(d.Reader.LocalNameChar(), u'b');
  EXPECT_EQ(d.Reader.Prefix(), u"x");
  d.To("/x:a");
  EXPECT_EQ(d.Reader.NamespaceURI(), u"urn:x");  // still declared while its end tag is current
  ASSERT_TRUE(d.Reader.Read());
  EXPECT_EQ(d.Reader.Name(), u"x:c");
  EXPECT_EQ(ErrorOf([&] { d.Reader.NamespaceURI(); }), "error: Namespace not found.");
  EXPECT_EQ(d.Reader.LookupNamespace(u"x"), u"");
  EXPECT_EQ(d.Reader.FindAttNamespace(u""), u"");
  d.To("e");
  EXPECT_EQ(d.Reader.NamespaceURI(), u"urn:d");
  EXPECT_EQ(d.Reader.LocalNameChar(), u'e');
  EXPECT_EQ(d.Reader.FindNamespace(u"xml"), u"xml");

  Doc empty("<r><x:a xmlns:x=\"urn:x\"/><x:b/></r>");
  empty.To("x:a");
  EXPECT_EQ(empty.Reader.NamespaceURI(), u"urn:x");
  ASSERT_TRUE(empty.Reader.Read());
  EXPECT_EQ(ErrorOf([&] { empty.Reader.NamespaceURI(); }), "error: Namespace not found.");
}

TEST(XmlReader, SkipPassesOverWholeElementsByTags) {
  struct Case {
    const char* content;  // inside <a>...</a>, followed by <z/>
    std::string after;
  };
  const Case cases[] = {
      {"", "z"},
      {"<b>t</b><c/>", "z"},
      {"<a x=\"1\"/><a/>", "z"},  // self-closing namesakes do not open anything
      {"<a><a></a></a>", "z"},
      {"<!-- </a> --><![CDATA[</a>]]><?pi </a>?>", "z"},
      {"<b title=\"</a>\"/>", "z"},
      {"<b><c>", "error: Reached the end of the xml file."},
  };
  for (const Case& c : cases) {
    std::string xml = std::string("<r><a>") + c.content + "</a><z/></r>";
    if (std::string(c.content) == "<b><c>") xml = "<r><a><b><c>";
    Doc d(xml);
    d.To("a");
    const std::string err = ErrorOf([&] { d.Reader.Skip(); });
    EXPECT_EQ(err == "(no error)" ? Utf16ToUtf8(d.Reader.Name()) : err, c.after) << c.content;
  }
  Doc e("<r><a/><z/></r>");
  e.To("a");
  e.Reader.Skip();
  EXPECT_EQ(e.Reader.Name(), u"z");
}

TEST(XmlReader, RebuildsOuterXmlWithTheDeclarationsItNeeds) {
  Doc d("<r xmlns:x=\"urn:x\" xmlns:y=\"urn:y\"><si a=\"1&quot;&lt;\n\t_x005F_x0041_\" x:b=\"v\"><y:t>h&amp;i</y:t>"
        "<!--c--></si><e k=\"1\"/><z/></r>");
  d.To("si");
  EXPECT_EQ(Utf16ToUtf8(d.Reader.ReadOuterXml()),
            "<si xmlns:x = \"urn:x\" xmlns:y = \"urn:y\" a = \"1&quot;&lt;&#xA;\t_x005F_x0041_\" x:b = \"v\">"
            "<y:t>h&amp;i</y:t><!--c--></si>");
  EXPECT_EQ(d.Reader.Name(), u"e");
  EXPECT_EQ(Utf16ToUtf8(d.Reader.ReadOuterXml()), "<e k = \"1\" />");
  EXPECT_EQ(d.Reader.Name(), u"z");

  Doc inner("<r><a xmlns:p=\"urn:p\"><p:b/> text </a></r>");
  inner.To("a");
  EXPECT_EQ(inner.Reader.ReadUntilCloseTag(), u"<p:b/> text ");
  EXPECT_TRUE(inner.Reader.AtEndElement());
  EXPECT_EQ(inner.Reader.Name(), u"a");
}

TEST(XmlReader, DecodesCharactersSplitAcrossBufferRefills) {
  const size_t block = TXmlStreamReader::StreamBuffSize;
  struct Case {
    const char* ch;
    size_t startsAt;  // byte offset of the character in the part
  };
  const Case cases[] = {
      {"\xE2\x82\xAC", block - 1}, {"\xE2\x82\xAC", block - 2}, {"\xE2\x82\xAC", block - 3},
      {"\xF0\x9F\x98\x80", block - 1}, {"\xF0\x9F\x98\x80", block - 3}, {"\xC3\xA9", block - 1},
  };
  for (const Case& c : cases) {
    const std::string head = "<r><t>";
    const std::string filler(c.startsAt - head.size(), 'x');
    const std::string xml = head + filler + c.ch + "&amp;_x0041_</t></r>";
    EXPECT_EQ(TextOf(Bytes(xml)), filler + c.ch + "&A") << c.startsAt;
  }
  // Names, values, references and escapes cut by a refill.
  for (size_t shift = 0; shift < 12; ++shift) {
    const std::string pad(block - 8 - shift, ' ');
    const std::string xml = "<r>" + pad + "<item attr=\"a&amp;b_x0043_\">x&#65;_x0042_</item></r>";
    Doc d(xml);
    d.To("item");
    EXPECT_EQ(d.Reader.GetAttribute(u"attr"), u"a&bC") << shift;
    EXPECT_EQ(d.Reader.ReadElementContentAsString(), u"xAB") << shift;
  }
}

TEST(XmlReader, DecodesTextMixingAsciiWithOtherCharactersAtAnyOffset) {
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    std::string text;
    std::string expected;  // as UTF-8
  };
  const std::string mixed = "valvola perch\xC3\xA9 12 \xE8\xBD\xB4\xE6\x89\xBF caff\xC3\xA8 \xF0\x9D\x84\x9E end of line";
  const Case cases[] = {
      {mixed + mixed, mixed + mixed},
      {"\xC3\xA9\xC3\xA9\xC3\xA9" "abcdefghijklmnopqrstuvwxyz\xE2\x82\xAC", "\xC3\xA9\xC3\xA9\xC3\xA9" "abcdefghijklmnopqrstuvwxyz\xE2\x82\xAC"},
      {"a\xC3(bcdefghijklmnopqrstu", "a" + fffd + "(bcdefghijklmnopqrstu"},
      {"abcdefghijklmnop\xE2\x82zyxwvutsrqponm", "abcdefghijklmnop" + fffd + "zyxwvutsrqponm"},
      {"abcdefghijklmno\xC0\xAF\xF8qrstuvwxyzabcdef", "abcdefghijklmno" + fffd + fffd + fffd + "qrstuvwxyzabcdef"},
  };
  for (const Case& c : cases) {
    for (size_t shift = 0; shift < 18; ++shift) {
      const std::string pad(shift, 'x');
      EXPECT_EQ(TextOf(Bytes("<r><t>" + pad + c.text + "</t></r>")), pad + c.expected) << shift << " " << c.text;
    }
  }
}

TEST(XmlReader, DecodesEveryKindOfUtf8SequenceWhereverABlockEnds) {
  const std::string fffd = "\xEF\xBF\xBD";
  struct Piece {
    std::string bytes;
    std::string expected;  // as UTF-8
  };
  // Each piece decodes on its own: none starts with a byte that the piece before it
  // could take as its continuation.
  const Piece pieces[] = {
      {"a", "a"},
      {"\xC2\x80", "\xC2\x80"},                  // U+0080, the first of two bytes
      {"\xDF\xBF", "\xDF\xBF"},                  // U+07FF, the last of two bytes
      {"\xE0\xA0\x80", "\xE0\xA0\x80"},          // U+0800, the first of three
      {"\xED\x9F\xBF", "\xED\x9F\xBF"},          // U+D7FF, just below the surrogates
      {"bcdefghijklmnopqr", "bcdefghijklmnopqr"},  // more ASCII than one step takes
      {"\xEE\x80\x80", "\xEE\x80\x80"},          // U+E000, just above them
      {"\xEF\xBF\xBF", "\xEF\xBF\xBF"},          // U+FFFF
      {"\xF0\x90\x80\x80", "\xF0\x90\x80\x80"},  // U+10000, a surrogate pair
      {"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},  // U+10FFFF
      {"\xC3\xA9\xE8\xBD\xB4\xC3\xA8\xF0\x9F\x98\x80\xE6\x89\xBF", "\xC3\xA9\xE8\xBD\xB4\xC3\xA8\xF0\x9F\x98\x80\xE6\x89\xBF"},
      {"\xC0\x80", fffd + fffd},                // C0 and C1 start nothing
      {"\xC1\xBF", fffd + fffd},
      {"st", "st"},
      {"\xE0\x80\x80", fffd},                   // overlong: one for the lot
      {"\xE0\x9F\xBF", fffd},
      {"\xED\xA0\x80", fffd},                   // surrogates
      {"\xED\xBF\xBF", fffd},
      {"\xF0\x8F\xBF\xBF", fffd},               // overlong four bytes
      {"\xF4\x90\x80\x80", fffd},               // past U+10FFFF
      {"\xF5\x80\x80\x80", fffd + fffd + fffd + fffd},
      {"\xF8\x88\x80\x80\x80", fffd + fffd + fffd + fffd + fffd},
      {"\xFE\xFF", fffd + fffd},
      {"\x80\xBF", fffd + fffd},                // continuation bytes alone
      {"\xC3u", fffd + "u"},                     // sequences cut short
      {"\xE2\x82v", fffd + "v"},
      {"\xE2\x28\xA1", fffd + "(" + fffd},
      {"\xF0\x9F\x98w", fffd + "w"},
      {"\xF0\x9Fxy", fffd + "xy"},
      {"\xC3\xA9", "\xC3\xA9"},
  };
  std::string text, expected;
  for (const Piece& p : pieces) {
    text += p.bytes;
    expected += p.expected;
  }
  text += text;  // each piece both before and after the others
  expected += expected;
  EXPECT_EQ(TextOf(Bytes("<r><t>" + text + "</t></r>")), expected);
  // The end of the first block at every byte of the text.
  const std::string head = "<r><t>";
  const size_t block = TXmlStreamReader::StreamBuffSize;
  for (size_t cut = 0; cut <= text.size(); ++cut) {
    const std::string pad(block - head.size() - cut, 'p');
    EXPECT_EQ(TextOf(Bytes(head + pad + text + "</t></r>")), pad + expected) << cut;
  }
}

namespace {

// A stream that gives its bytes from where it holds them, in views of the sizes given in
// turn (a reader that asks for less gets less).
class TPieceStream final : public TStream {
public:
  TPieceStream(std::string_view bytes, std::vector<size_t> sizes) : FBytes(Bytes(bytes)), FSizes(std::move(sizes)) {}
  size_t ReadView(const uint8_t*& data, size_t count, uint8_t*) override {
    const size_t n = std::min({count, FSizes[FNext++ % FSizes.size()], FBytes.size() - FPos});
    data = FBytes.data() + FPos;
    FPos += n;
    return n;
  }
  size_t Read(void* buffer, size_t count) override {
    const uint8_t* data = nullptr;
    const size_t n = ReadView(data, count, nullptr);
    std::memcpy(buffer, data, n);
    return n;
  }
  int64_t Position() const override { return static_cast<int64_t>(FPos); }
  void SetPosition(int64_t pos) override { FPos = std::min(static_cast<size_t>(std::max<int64_t>(pos, 0)), FBytes.size()); }
  int64_t Size() const override { return static_cast<int64_t>(FBytes.size()); }

private:
  std::vector<uint8_t> FBytes;
  std::vector<size_t> FSizes;
  size_t FNext = 0, FPos = 0;
};

std::u16string Decoded(TStream& s) {
  TXmlStreamReader r(s);
  std::u16string out;
  for (int c; (c = r.NextCharNotEOF()) >= 0;) out += static_cast<char16_t>(c);
  return out;
}

}  // namespace

// Past the first block, UTF-8 is decoded where the stream holds it, view by view: a
// sequence cut by a view's end, even over several views, or by the end of the input,
// decodes as it does in one piece.
TEST(XmlReader, DecodesViewsOfAnySizeAsOnePiece) {
  const std::string kinds =
      "a\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"  // first and last of each length
      "\xC3\xA9\xE8\xBD\xB4 caff\xC3\xA8 \xF0\x9F\x98\x80 bcdefghijklmnopqrstuvwxyz"
      "\xC0\x80\xC1\xBF\xE0\x80\x80\xED\xA0\x80\xF0\x8F\xBF\xBF\xF4\x90\x80\x80"  // overlong, surrogates, past U+10FFFF
      "\xF5\x80\x80\x80\xF8\x88\x80\x80\x80\xFE\xFF\x80\xBF"                      // no lead, continuations alone
      "\xC3u\xE2\x82v\xE2\x28\xA1\xF0\x9F\x98w\xF0\x9Fxy";                           // cut short
  const std::string texts[] = {kinds + kinds, kinds + "\xE2\x82", kinds + "\xF0\x9F\x98", kinds + "\xF0", "xy\xC3"};
  const std::string pad(TXmlStreamReader::StreamBuffSize, 'p');
  const std::vector<size_t> sizes[] = {{1}, {2}, {3}, {1, 2, 3, 5, 7}, {13, 1, 1}, {4096}};
  for (const std::string& text : texts) {
    TMemoryStream whole(Bytes(text));  // the first block holds it all
    const std::u16string expected = Decoded(whole);
    for (const std::vector<size_t>& s : sizes) {
      TPieceStream pieces(pad + text, s);
      EXPECT_EQ(Decoded(pieces), std::u16string(pad.begin(), pad.end()) + expected) << text.size() << " " << s[0];
    }
    // A stream that holds no bytes of its own: they are copied behind a cut sequence.
    TMemoryStream copied(Bytes(pad + text + text));
    EXPECT_EQ(Decoded(copied), std::u16string(pad.begin(), pad.end()) + expected + expected) << text.size();
  }
}

namespace {

std::string CellText(std::u16string_view r, std::u16string_view s, std::u16string_view t, bool empty, bool hasV,
                     std::u16string_view v) {
  std::string out = "[" + Utf16ToUtf8(std::u16string(r)) + "|" + Utf16ToUtf8(std::u16string(s)) + "|" +
                    Utf16ToUtf8(std::u16string(t));
  if (empty) out += "|/";
  if (hasV) out += "|v=" + Utf16ToUtf8(std::u16string(v));
  return out + "]";
}

// The cells of <row> documents as the loader sees them: r, s and t of each "c", and
// the text of its "v". With fast, cells go through TryReadCell wherever it takes them.
std::string Cells(const std::string& xml, bool fast, int* fastCells = nullptr) {
  std::string out;
  const std::string err = ErrorOf([&] {
    TMemoryStream s(Bytes(xml));
    TXmlReader r(s);
    TXmlCell cell;
    for (;;) {
      while (fast && r.TryReadCell(cell)) {
        out += CellText(cell.R, cell.S, cell.T, cell.IsEmptyElement, cell.HasV, cell.V);
        if (fastCells) ++*fastCells;
        EXPECT_TRUE(r.AtEndElement());
        EXPECT_EQ(r.Name(), u"c");
      }
      if (!r.Read()) break;
      if (r.AtEndElement() || r.Name() != u"c") continue;
      const std::u16string cr = r.GetAttribute(u"r"), cs = r.GetAttribute(u"s"), ct = r.GetAttribute(u"t");
      if (r.IsEmptyElement()) {
        out += CellText(cr, cs, ct, true, false, {});
        continue;
      }
      bool hasV = false;
      std::u16string v;
      while (r.Read() && !r.AtEndElement()) {
        if (r.LocalName() == u"v") {
          hasV = r.TryReadElementContentAsString(v);
        }
      }
      out += CellText(cr, cs, ct, false, hasV, v);
    }
  });
  return err == "(no error)" ? out : out + " " + err;
}

}  // namespace

TEST(XmlReader, UsualCellsReadInOneStepAsNodeByNode) {
  struct Case {
    const char* cells;  // inside <row>...</row>
    bool fast;          // the first cell goes by the fast path
  };
  const Case cases[] = {
      {"<c r=\"A1\" s=\"3\" t=\"s\"><v>12</v></c>", true},
      {"<c r='B1' s = \"2\" spans=\"1:2\"><v>1.5</v></c>", true},
      {"<c r=\"A1\"/><c></c><c t=\"b\"> <v>1</v>\n</c>", true},
      {"text<c r=\"B1\" r=\"C1\" s=\"\" s=\"4\"><v></v></c>", true},
      {"<c r=\"A1\"><v>a_x0041_b</v></c>", false},
      {"<c r=\"A1\"><v>1&amp;2</v></c>", false},
      {"<c r=\"A1\"><v>1\r\n2</v></c>", false},
      {"<c r=\"A1_\"><v>1</v></c>", false},
      {"<c r=\"A1\"><!--x--><v>1</v></c>", false},
      {"<c r=\"A1\"><v>1</v ></c>", false},
      {"<c r=\"A1\"><v a=\"1\">1</v></c>", false},
      {"<c r=\"A1\"><f>1+1</f><v>2</v></c>", false},
      {"<c r=\"A1\"><v>1</v><v>2</v></c>", false},
      {"<c x:r=\"A1\" xmlns:x=\"urn:x\"><v>1</v></c>", false},
      {"<c xmlns=\"urn:x\" r=\"A1\"><v>1</v></c>", false},
      {"<x:c xmlns:x=\"urn:x\" r=\"A1\"><x:v>1</x:v></x:c>", false},
      {"<cc r=\"A1\"><v>1</v></cc>", false},
      {"<c a=\"1\" b=\"1\" d=\"1\" e=\"1\" g=\"1\" h=\"1\" i=\"1\" j=\"1\" k=\"1\" l=\"1\" m=\"1\" r=\"A1\"/>", false},
  };
  for (const Case& c : cases) {
    const std::string xml = std::string("<row>") + c.cells + "<c r=\"Z9\"><v>9</v></c></row>";
    EXPECT_EQ(Cells(xml, true), Cells(xml, false)) << c.cells;
    // The first cell itself goes by the fast path or not.
    TMemoryStream s(Bytes(xml));
    TXmlReader r(s);
    ASSERT_TRUE(r.Read());
    TXmlCell cell;
    EXPECT_EQ(r.TryReadCell(cell), c.fast) << c.cells;
  }
  // Cells cut by a buffer refill anywhere: the cut cell is read node by node.
  std::string row = "<row>";
  for (int i = 0; row.size() < 3 * TXmlStreamReader::StreamBuffSize; ++i) {
    row += "<c r=\"A" + std::to_string(i) + "\" s=\"" + std::to_string(i % 7) + "\"" + (i % 5 ? "" : " t=\"s\"") +
           (i % 11 ? "><v>" + std::to_string(i * 37) + "</v></c>" : "/>");
  }
  row += "</row>";
  int fastCells = 0;
  EXPECT_EQ(Cells(row, true, &fastCells), Cells(row, false));
  EXPECT_GT(fastCells, 0);
}

TEST(XmlReader, InlineStringCellsReadInOneStep) {
  struct Case {
    const char* cell;  // followed by <c r="Z9"><v>9</v></c>
    const char* text;  // the inline text by the fast path, or null where it must decline
  };
  const Case cases[] = {
      {"<c r=\"A1\" t=\"inlineStr\"><is><t>Valore 12</t></is></c>", "Valore 12"},
      {"<c t=\"inlineStr\">\n<is> <t xml:space=\"preserve\"> a </t> </is>\n</c>", " a "},
      {"<c t=\"inlineStr\"><is><t></t></is></c>", ""},
      {"<c t=\"inlineStr\"><is><t>a&amp;b</t></is></c>", nullptr},
      {"<c t=\"inlineStr\"><is><t>a_x0041_</t></is></c>", nullptr},
      {"<c t=\"inlineStr\"><is><t/></is></c>", nullptr},
      {"<c t=\"inlineStr\"><is><t xml:space=\"default\">a</t></is></c>", nullptr},
      {"<c t=\"inlineStr\"><is><t>a</t><t>b</t></is></c>", nullptr},
      {"<c t=\"inlineStr\"><is><r><t>a</t></r></is></c>", nullptr},
      {"<c t=\"inlineStr\"><is><t>a</t></is><v>1</v></c>", nullptr},
      {"<c t=\"inlineStr\"><f>A2</f><is><t>a</t></is></c>", nullptr},
      {"<c t=\"inlineStr\"><is><t>a</t></is ></c>", nullptr},
      {"<c t=\"inlineStr\"><isx><t>a</t></isx></c>", nullptr},
  };
  for (const Case& c : cases) {
    const std::string xml = std::string("<row>") + c.cell + "<c r=\"Z9\"><v>9</v></c></row>";
    TMemoryStream s(Bytes(xml));
    TXmlReader r(s);
    ASSERT_TRUE(r.Read());
    TXmlCell cell;
    const bool fast = r.TryReadCell(cell);
    EXPECT_EQ(fast, c.text != nullptr) << c.cell;
    if (!fast || !c.text) continue;
    EXPECT_TRUE(cell.HasInline);
    EXPECT_FALSE(cell.HasV);
    EXPECT_EQ(Utf16ToUtf8(std::u16string(cell.V)), c.text) << c.cell;
    EXPECT_EQ(cell.T, u"inlineStr");
    // The reader stands on the cell's end; the next cell follows as usual.
    EXPECT_TRUE(r.AtEndElement());
    ASSERT_TRUE(r.TryReadCell(cell)) << c.cell;
    EXPECT_EQ(cell.R, u"Z9");
    EXPECT_FALSE(cell.HasInline);
    EXPECT_EQ(cell.V, u"9");
  }
}

TEST(XmlReader, PlainTextItemsReadInOneStepAsNodeByNode) {
  struct Case {
    const char* item;  // the whole item, followed by <next/>
    const char* fast;  // its text by the fast path, or null where it must decline
  };
  const Case cases[] = {
      {"<si><t>Maker 001</t></si>", "Maker 001"},
      {"<si>\n <t xml:space=\"preserve\"> a b </t>\n</si>", " a b "},
      {"<x:si xmlns:x=\"urn:x\"><t></t></x:si>", ""},
      {"<si><t>a&amp;b</t></si>", nullptr},
      {"<si><t>a_x0041_</t></si>", nullptr},
      {"<si><t>a\r\nb</t></si>", nullptr},
      {"<si><t/></si>", nullptr},
      {"<si><t xmlns=\"urn:y\">a</t></si>", nullptr},
      {"<si><x:t xmlns:x=\"urn:x\">a</x:t></si>", nullptr},
      {"<si><r><t>a</t></r></si>", nullptr},
      {"<si><t>a</t><rPh><t>b</t></rPh></si>", nullptr},
      {"<si><t>a</t></sx>", nullptr},
      {"<si/>", nullptr},
  };
  for (const Case& c : cases) {
    const std::string xml = std::string("<sst>") + c.item + "<next/></sst>";
    Doc d(xml);
    ASSERT_TRUE(d.Reader.Read());
    ASSERT_TRUE(d.Reader.Read());
    const std::u16string itemName = d.Reader.Name();
    std::u16string_view text;
    const bool fast = d.Reader.TryReadTextChild(u't', text);
    EXPECT_EQ(fast, c.fast != nullptr) << c.item;
    if (fast) {
      EXPECT_EQ(Utf16ToUtf8(std::u16string(text)), c.fast) << c.item;
      EXPECT_TRUE(d.Reader.AtEndElement());
      EXPECT_EQ(d.Reader.Name(), itemName);
      ASSERT_TRUE(d.Reader.Read());
      EXPECT_EQ(d.Reader.Name(), u"next") << c.item;
    } else {
      // Nothing moved: the next node is the one node-by-node reading finds.
      Doc plain(xml);
      for (int i = 0; i < 3; ++i) ASSERT_TRUE(plain.Reader.Read());
      ASSERT_TRUE(d.Reader.Read());
      EXPECT_EQ(d.Reader.Name(), plain.Reader.Name()) << c.item;
      EXPECT_EQ(d.Reader.AtEndElement(), plain.Reader.AtEndElement()) << c.item;
    }
  }
}
