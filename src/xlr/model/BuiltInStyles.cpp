/*
 * Maps built-in style ids to their names, categories and default formats, and names back to ids. A
 * private table of 54 entries, indexed by id, holds each name and category. GetName and
 * GetCategory read that table, and GetIdAndLevel searches it without regard to case.
 * GetDefaultStyle starts from the standard 2007 format and changes font, borders, fill or number
 * format for each id. Ids 1 and 2 are outline styles whose names end in a level digit.
 */
#include "xlr/model/BuiltInStyles.h"

#include "xlr/core/XlrStrings.h"

namespace xlr {

namespace {
// One row of the id table: the style's display name and its category.
struct TStyleInfo {
  const char16_t* Name;
  TStyleCategory Category;
};

// Indexes the table with no range check, so callers must keep id within 0..53, as every caller
// here does by masking, range tests or loop bounds.
const TStyleInfo& Info(int32_t id) {
  using C = TStyleCategory;
  // An entry's position in the table is its style id; entries 1 and 2 end in an underscore because
  // they are prefixes that take a level digit.
  static const TStyleInfo table[54] = {
      {u"Normal", C::GoodBadNeutral}, {u"RowLevel_", C::DataModel}, {u"ColLevel_", C::DataModel},
      {u"Comma", C::NumberFormat}, {u"Currency", C::NumberFormat}, {u"Percent", C::NumberFormat},
      {u"Comma [0]", C::NumberFormat}, {u"Currency [0]", C::NumberFormat}, {u"Hyperlink", C::DataModel},
      {u"Followed Hyperlink", C::DataModel}, {u"Note", C::DataModel}, {u"Warning Text", C::DataModel},
      {u"Emphasis 1 (obsolete)", C::ThemedCell}, {u"Emphasis 2 (obsolete)", C::ThemedCell},
      {u"Emphasis 3 (obsolete)", C::ThemedCell}, {u"Title", C::TitleHeading}, {u"Heading 1", C::TitleHeading},
      {u"Heading 2", C::TitleHeading}, {u"Heading 3", C::TitleHeading}, {u"Heading 4", C::TitleHeading},
      {u"Input", C::DataModel}, {u"Output", C::DataModel}, {u"Calculation", C::DataModel},
      {u"Check Cell", C::DataModel}, {u"Linked Cell", C::DataModel}, {u"Total", C::TitleHeading},
      {u"Good", C::GoodBadNeutral}, {u"Bad", C::GoodBadNeutral}, {u"Neutral", C::GoodBadNeutral},
      {u"Accent1", C::ThemedCell}, {u"20% - Accent1", C::ThemedCell}, {u"40% - Accent1", C::ThemedCell},
      {u"60% - Accent1", C::ThemedCell}, {u"Accent2", C::ThemedCell}, {u"20% - Accent2", C::ThemedCell},
      {u"40% - Accent2", C::ThemedCell}, {u"60% - Accent2", C::ThemedCell}, {u"Accent3", C::ThemedCell},
      {u"20% - Accent3", C::ThemedCell}, {u"40% - Accent3", C::ThemedCell}, {u"60% - Accent3", C::ThemedCell},
      {u"Accent4", C::ThemedCell}, {u"20% - Accent4", C::ThemedCell}, {u"40% - Accent4", C::ThemedCell},
      {u"60% - Accent4", C::ThemedCell}, {u"Accent5", C::ThemedCell}, {u"20% - Accent5", C::ThemedCell},
      {u"40% - Accent5", C::ThemedCell}, {u"60% - Accent5", C::ThemedCell}, {u"Accent6", C::ThemedCell},
      {u"20% - Accent6", C::ThemedCell}, {u"40% - Accent6", C::ThemedCell}, {u"60% - Accent6", C::ThemedCell},
      {u"Explanatory Text", C::DataModel}};
  return table[id];
}

// Builds the digits from the last one forward. Widening to int64 before negating keeps INT32_MIN
// from overflowing; for example, -205 inserts 5, 0 and 2 at the front, giving "205", then prefixes
// "-".
std::u16string Decimal(int32_t v) {
  std::u16string s;
  if (v == 0) return u"0";
  bool neg = v < 0;
  int64_t x = neg ? -int64_t(v) : v;
  while (x > 0) {
    s.insert(s.begin(), static_cast<char16_t>(u'0' + x % 10));
    x /= 10;
  }
  return neg ? u"-" + s : s;
}
}  // namespace

std::u16string TBuiltInStyles::GetName(int32_t id, int32_t level) {
  // Only the low byte counts, so 256 names id 0 and 300 names id 44.
  id &= 0xFF;
  // Level is zero-based: id 1 at level 0 gives "RowLevel_1".
  if (id == 1 || id == 2) return std::u16string(Info(id).Name) + Decimal(level + 1);
  // Ids 54..255 have no table entry and get a generated name; for example, 60 gives
  // "INTERNAL__60".
  if (id >= 54) return u"INTERNAL__" + Decimal(id);
  return Info(id).Name;
}

int32_t TBuiltInStyles::GetIdAndLevel(const std::u16string& name, int32_t& level) {
  // Resetting level first means every non-outline result leaves it 0.
  level = 0;
  if (name.empty()) return 0;
  // The trimmed name is compared ordinally and case-insensitively against each table name.
  std::u16string n = String_Trim(name);
  if (String_Equals(n, u"Normal", StringComparison::OrdinalIgnoreCase)) return 0;
  for (int32_t id = 3; id <= 53; id++)
    if (String_Equals(n, Info(id).Name, StringComparison::OrdinalIgnoreCase)) return id;
  // An outline name is its prefix plus exactly one digit 1-9, so "rowlevel_3" gives id 1 with
  // level 2, while "RowLevel_10" and "RowLevel_0" fall through to -1.
  for (int32_t id = 1; id <= 2; id++) {
    std::u16string prefix = Info(id).Name;
    if (n.size() == prefix.size() + 1 && StartsWith(n, prefix, StringComparison::OrdinalIgnoreCase) &&
        n.back() >= u'1' && n.back() <= u'9') {
      level = n.back() - u'1';
      return id;
    }
  }
  // Names made by GetName for ids 54 and up also land here, since they are not parsed back.
  return -1;
}

TStyleCategory TBuiltInStyles::GetCategory(int32_t id) {
  // Ids outside 0..53 count as Custom.
  return (id >= 0 && id <= 53) ? Info(id).Category : TStyleCategory::Custom;
}

TXlrFormat TBuiltInStyles::GetDefaultStyle(int32_t id, int32_t) {
  if (id < 0) return TXlrFormat::Null();
  // Every style begins as the standard 2007 format marked as a style; the switch sets only what
  // differs from it.
  TXlrFormat f = TXlrFormat::CreateStandard2007();
  f.IsStyle = true;
  using TC = TThemeColor;
  auto rgb = [](uint8_t r, uint8_t g, uint8_t b) { return TExcelColor::FromArgb(r, g, b); };
  auto theme = [](TC t, double tint = 0) { return TExcelColor::FromTheme(t, tint); };
  // Sets a solid pattern with the colour as foreground; all() puts one style and colour on every
  // border.
  auto solid = [&](TExcelColor c) {
    f.FillPattern.Pattern = TXlrPatternStyle::Solid;
    f.FillPattern.FgColor = c;
  };
  auto all = [&](TXlrBorderStyle s, TExcelColor c) { f.Borders.SetAllBorders(s, c); };
  auto bold = [&] { f.Font.FStyle.Include(TXlrFontStyle::Bold); };
  switch (id) {
    case 3: f.Format = u"_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"??_);_(@_)"; break;
    case 4: f.Format = u"_(\"$\"\\ * #,##0.00_);_(\"$\"\\ * \\(#,##0.00\\);_(\"$\"\\ * \"-\"??_);_(@_)"; break;
    case 6: f.Format = u"_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)"; break;
    case 7: f.Format = u"_(\"$\"\\ * #,##0_);_(\"$\"\\ * \\(#,##0\\);_(\"$\"\\ * \"-\"_);_(@_)"; break;
    case 8:
    case 9:
      f.Font.FColor = theme(id == 8 ? TC::HyperLink : TC::FollowedHyperLink);
      f.Font.FUnderline = TXlrUnderline::Single;
      f.VAlignment = TVXlrAlignment::top;
      f.Locked = false;
      break;
    case 10: all(TXlrBorderStyle::Thin, rgb(178, 178, 178)); solid(rgb(255, 255, 204)); break;
    case 11: f.Font.FColor = rgb(255, 0, 0); break;
    case 15:
      f.Font.FName = u"Cambria";
      // Sizes are in twentieths of a point, so 360 is 18pt.
      f.Font.FSize20 = 360;
      f.Font.FColor = theme(TC::Foreground2);
      bold();
      f.Font.FScheme = TFontScheme::Major;
      break;
    case 16:
    case 17:
    case 18:
    case 19:
      // Heading 1 is 15pt and Heading 2 is 13pt; Headings 3 and 4 keep the standard size, and only
      // Headings 1-3 get a bottom border.
      if (id == 16) f.Font.FSize20 = 300;
      if (id == 17) f.Font.FSize20 = 260;
      f.Font.FColor = theme(TC::Foreground2);
      bold();
      if (id == 16) f.Borders.Bottom = TXlrOneBorder(TXlrBorderStyle::Thick, theme(TC::Accent1));
      if (id == 17) f.Borders.Bottom = TXlrOneBorder(TXlrBorderStyle::Thick, theme(TC::Accent1, 0.499984740745262));
      if (id == 18) f.Borders.Bottom = TXlrOneBorder(TXlrBorderStyle::Medium, theme(TC::Accent1, 0.399975585192419));
      break;
    case 20: f.Font.FColor = rgb(63, 63, 118); all(TXlrBorderStyle::Thin, rgb(127, 127, 127)); solid(rgb(255, 204, 153)); break;
    case 21: f.Font.FColor = rgb(63, 63, 63); bold(); all(TXlrBorderStyle::Thin, rgb(63, 63, 63)); solid(rgb(242, 242, 242)); break;
    case 22: f.Font.FColor = rgb(250, 125, 0); bold(); all(TXlrBorderStyle::Thin, rgb(127, 127, 127)); solid(rgb(242, 242, 242)); break;
    case 23: f.Font.FColor = theme(TC::Background1); bold(); all(TXlrBorderStyle::Double, rgb(63, 63, 63)); solid(rgb(165, 165, 165)); break;
    case 24: f.Font.FColor = rgb(250, 125, 0); f.Borders.Bottom = TXlrOneBorder(TXlrBorderStyle::Double, rgb(255, 128, 1)); break;
    case 25:
      bold();
      f.Borders.Top = TXlrOneBorder(TXlrBorderStyle::Thin, theme(TC::Accent1));
      f.Borders.Bottom = TXlrOneBorder(TXlrBorderStyle::Double, theme(TC::Accent1));
      break;
    case 26: f.Font.FColor = rgb(0, 97, 0); solid(rgb(198, 239, 206)); break;
    case 27: f.Font.FColor = rgb(156, 0, 6); solid(rgb(255, 199, 206)); break;
    case 28: f.Font.FColor = rgb(156, 101, 0); solid(rgb(255, 235, 156)); break;
    case 53: f.Font.FColor = rgb(127, 127, 127); f.Font.FStyle.Include(TXlrFontStyle::Italic); break;
    // Ids 0, 1, 2, 5 and 12-14 reach this branch outside 29..52 and keep the standard format
    // unchanged.
    default:
      if (id >= 29 && id <= 52) {
        // Accent styles come four per accent: k picks the accent and v the variant (plain, 20%,
        // 40%, 60%). The cast needs Accent1..Accent6 to be consecutive. For example, id 34 gives
        // k=1 and v=1, an Accent2 fill at tint 0.8.
        int32_t k = (id - 29) / 4, v = (id - 29) % 4;
        TC accent = static_cast<TC>(static_cast<int32_t>(TC::Accent1) + k);
        static const double tints[4] = {0, 0.799981688894314, 0.599993896298105, 0.399975585192419};
        // The plain and 60% variants get the Background1 font colour; the 20% and 40% variants
        // keep the standard one.
        if (v == 0 || v == 3) f.Font.FColor = theme(TC::Background1);
        solid(theme(accent, tints[v]));
      }
      break;
  }
  return f;
}

}  // namespace xlr
