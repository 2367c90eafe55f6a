// The built-in named styles: names, categories and default formats by id.
#pragma once

#include <cstdint>
#include <string>

#include "xlr/model/XlrFormat.h"

namespace xlr {

enum class TStyleCategory : int32_t { Custom = 0, GoodBadNeutral = 1, DataModel = 2, TitleHeading = 3, ThemedCell = 4, NumberFormat = 5 };

enum class TBuiltInStyle : int32_t {
  Normal = 0, RowLevel = 1, ColLevel = 2, Comma = 3, Currency = 4, Percent = 5, Comma0 = 6, Currency0 = 7,
  Hyperlink = 8, Followed_Hyperlink = 9, Note = 10, Warning_Text = 11, Emphasis_1 = 12, Emphasis_2 = 13,
  Emphasis_3 = 14, Title = 15, Heading_1 = 16, Heading_2 = 17, Heading_3 = 18, Heading_4 = 19, Input = 20,
  Output = 21, Calculation = 22, Check_Cell = 23, Linked_Cell = 24, Total = 25, Good = 26, Bad = 27, Neutral = 28,
  Accent1 = 29, Accent1_20_percent = 30, Accent1_40_percent = 31, Accent1_60_percent = 32,
  Accent6_60_percent = 52, Explanatory_Text = 53,
};

struct TBuiltInStyles {
  // "RowLevel_"/"ColLevel_" + (level + 1) for ids 1 and 2, "INTERNAL__" + id for
  // 54..255, else the table name (the id is taken as a byte).
  static std::u16string GetName(int32_t id, int32_t level);
  // The built-in id of a name (level for the outline styles), -1 when none.
  static int32_t GetIdAndLevel(const std::u16string& name, int32_t& level);
  static TStyleCategory GetCategory(int32_t id);
  static bool IsBuiltInGlobal(int32_t id) { return id >= 0; }
  // The default format of a built-in style (a style format); Null for a negative id.
  static TXlrFormat GetDefaultStyle(int32_t id, int32_t level);
};

}  // namespace xlr
