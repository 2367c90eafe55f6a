/*
 * Builds regional number and date settings from a fixed table of locales, and keeps the current
 * culture. Machine starts from the table row for the locale named by the environment, then takes
 * the decimal and thousands separators from the C library's numeric data for that locale.
 * Invariant and Machine are requested during static initialization. Current returns the override
 * held in gGlobal when one is set, else Machine behind a shared pointer that owns nothing.
 * TScopedCurrentFormat saves the override and restores it when it ends.
 */
#include "xlr/core/FormatSettings.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <memory>
#include <string_view>

#include "xlr/core/MadeAtLoad.h"
#include "xlr/core/SharedSlot.h"
#include "xlr/core/Utf.h"

namespace xlr {

namespace {

// One row of kLocales; the initializers there follow this field order, so a reordered field
// silently shifts every column.
struct LocaleRow {
  const char16_t* Name;
  uint32_t Lcid;
  char16_t Decimal;
  char16_t Thousand;
  char16_t DateSep;
  char16_t List;
  const char16_t* ShortDate;
  const char16_t* LongDate;
  const char16_t* ShortTime;
  const char16_t* LongTime;
  const char16_t* Currency;
};

// The regional settings of the locales our users run; others fall back to the invariant numbers.
constexpr LocaleRow kLocales[] = {
    {u"en-US", 0x0409, u'.', u',', u'/', u',', u"M/d/yyyy", u"dddd, MMMM d, yyyy", u"h:mm AMPM", u"h:mm:ss AMPM", u"$"},
    {u"en-GB", 0x0809, u'.', u',', u'/', u',', u"dd/MM/yyyy", u"dd MMMM yyyy", u"HH:mm", u"HH:mm:ss", u"\u00A3"},
    {u"it-IT", 0x0410, u',', u'.', u'/', u';', u"dd/MM/yyyy", u"dddd d MMMM yyyy", u"HH:mm", u"HH:mm:ss", u"\u20AC"},
    {u"it-CH", 0x0810, u'.', u'\'', u'.', u';', u"dd.MM.yyyy", u"dddd, d MMMM yyyy", u"HH:mm", u"HH:mm:ss", u"CHF"},
    {u"de-DE", 0x0407, u',', u'.', u'.', u';', u"dd.MM.yyyy", u"dddd, d. MMMM yyyy", u"HH:mm", u"HH:mm:ss", u"\u20AC"},
    {u"fr-FR", 0x040C, u',', u'\u202F', u'/', u';', u"dd/MM/yyyy", u"dddd d MMMM yyyy", u"HH:mm", u"HH:mm:ss", u"\u20AC"},
    {u"es-ES", 0x0C0A, u',', u'.', u'/', u';', u"dd/MM/yyyy", u"dddd, d' de 'MMMM' de 'yyyy", u"H:mm", u"H:mm:ss", u"\u20AC"},
    {u"pt-BR", 0x0416, u',', u'.', u'/', u';', u"dd/MM/yyyy", u"dddd, d' de 'MMMM' de 'yyyy", u"HH:mm", u"HH:mm:ss", u"R$"},
    {u"nl-NL", 0x0413, u',', u'.', u'-', u';', u"d-M-yyyy", u"dddd d MMMM yyyy", u"HH:mm", u"HH:mm:ss", u"\u20AC"},
    {u"ja-JP", 0x0411, u'.', u',', u'/', u',', u"yyyy/MM/dd", u"yyyy'\u5E74'M'\u6708'd'\u65E5'", u"H:mm", u"H:mm:ss", u"\u00A5"},
    {u"zh-CN", 0x0804, u'.', u',', u'/', u',', u"yyyy/M/d", u"yyyy'\u5E74'M'\u6708'd'\u65E5'", u"H:mm", u"H:mm:ss", u"\u00A5"},
};

// The override installed by SetCurrentFormatGlobal; when it is empty, Current falls back to
// Machine.
constinit TSharedSlot<TXlrFormatSettings> gGlobal;

// Turns POSIX-style names into table spelling, e.g. "it_IT" becomes "it-IT"; nothing else changes.
std::u16string NormalizeName(std::u16string name) {
  for (auto& c : name)
    if (c == u'_') c = u'-';
  return name;
}

// Folds ASCII letters only, so "IT-it" matches "it-IT", while non-ASCII units must match exactly.
bool SameNameIgnoreCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x + 32);
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// Returns 0 for a null or empty string, which callers read as "no separator".
char16_t FirstUnit(const char* utf8) {
  if (!utf8 || !*utf8) return 0;
  const std::u16string s = Utf8ToUtf16(utf8);
  return s.empty() ? 0 : s[0];
}

// The first non-empty variable among LC_ALL, LC_NUMERIC and LANG wins; "C" and "POSIX" are
// cleared, so they give the invariant settings.
TXlrFormatSettings MakeMachine() {
  const char* env = std::getenv("LC_ALL");
  if (!env || !*env) env = std::getenv("LC_NUMERIC");
  if (!env || !*env) env = std::getenv("LANG");
  std::string raw = env ? env : "";
  if (raw == "C" || raw == "POSIX") raw.clear();
  // Drops the codeset and modifier, e.g. "it_IT.UTF-8@euro" becomes "it_IT"; with neither present,
  // npos keeps the whole string.
  std::string name = raw.substr(0, raw.find_first_of(".@"));
  TXlrFormatSettings base = TXlrFormatSettings::FromLocaleName(Utf8ToUtf16(name));
  TFormatSettings fmt = base.Format();
  if (!raw.empty()) {
    // The full raw name is used here; when that locale is not installed, newlocale returns null
    // and the table separators stay.
    if (locale_t loc = newlocale(LC_NUMERIC_MASK, raw.c_str(), static_cast<locale_t>(nullptr))) {
      const char16_t dec = FirstUnit(nl_langinfo_l(RADIXCHAR, loc));
      // The decimal separator is replaced only by a non-zero unit, but the thousands separator is
      // always taken, so an empty one from the C library becomes 0 (none).
      if (dec) fmt.DecimalSeparator = dec;
      fmt.ThousandSeparator = FirstUnit(nl_langinfo_l(THOUSEP, loc));
      freelocale(loc);
    }
  }
  // Rebuilt through the constructor so the LCID is derived again from the name.
  return TXlrFormatSettings(base.LocaleName(), fmt);
}

}  // namespace

// E.g. "" gives 0x007F, "it_it" gives 0x0410 and "xx-YY" gives 0x0C00.
uint32_t LocaleNameToLCID(const std::u16string& localeName) {
  if (localeName.empty()) return 0x007F;
  const std::u16string n = NormalizeName(localeName);
  for (const auto& row : kLocales)
    if (SameNameIgnoreCase(n, row.Name)) return row.Lcid;
  return 0x0C00;
}

TXlrFormatSettings::TXlrFormatSettings(std::u16string localeName, TFormatSettings fmt)
    : FLocaleName(NormalizeName(std::move(localeName))), FLocaleID(LocaleNameToLCID(FLocaleName)), Fmt0(std::move(fmt)) {}

namespace {
TXlrFormatSettings MakeInvariant() { return TXlrFormatSettings(u"", TFormatSettings{}); }
}  // namespace

const TXlrFormatSettings& TXlrFormatSettings::Invariant() {
  return TMadeAtLoad<const TXlrFormatSettings, MakeInvariant>::Get();
}

// The environment as the program started.
const TXlrFormatSettings& TXlrFormatSettings::Machine() {
  return TMadeAtLoad<const TXlrFormatSettings, MakeMachine>::Get();
}

namespace {
// Forces both settings to be made during static initialization, so Machine reflects the
// environment at start-up.
[[maybe_unused]] const bool gMadeAtLoad = (TXlrFormatSettings::Invariant(), TXlrFormatSettings::Machine(), true);

// A shared pointer to settings that live as long as the program, owning nothing.
std::shared_ptr<const TXlrFormatSettings> Unowned(const TXlrFormatSettings& settings) {
  // The aliasing constructor with an empty owner gives a non-null pointer with no deleter, valid
  // only because its referent outlives all users.
  return std::shared_ptr<const TXlrFormatSettings>(std::shared_ptr<const void>(), &settings);
}
}  // namespace

std::shared_ptr<const TXlrFormatSettings> TXlrFormatSettings::Current() {
  // The returned copy keeps this override alive even when another thread replaces it.
  if (auto global = gGlobal.Get()) return global;
  return Unowned(Machine());
}

std::shared_ptr<const TXlrFormatSettings> TXlrFormatSettings::CurrentOrInvariant(bool current) {
  return current ? Current() : Unowned(Invariant());
}

void TXlrFormatSettings::SetCurrentFormatGlobal(std::shared_ptr<const TXlrFormatSettings> settings) {
  gGlobal.Set(std::move(settings));
}

// The first matching row wins, and its own spelling becomes the name, e.g. "IT_it" gives "it-IT".
// An unknown name keeps the TFormatSettings defaults with the normalized name.
TXlrFormatSettings TXlrFormatSettings::FromLocaleName(const std::u16string& localeName) {
  const std::u16string n = NormalizeName(localeName);
  TFormatSettings f;
  for (const auto& row : kLocales) {
    if (!SameNameIgnoreCase(n, row.Name)) continue;
    f.DecimalSeparator = row.Decimal;
    f.ThousandSeparator = row.Thousand;
    f.DateSeparator = row.DateSep;
    f.ListSeparator = row.List;
    f.ShortDateFormat = row.ShortDate;
    f.LongDateFormat = row.LongDate;
    f.ShortTimeFormat = row.ShortTime;
    f.LongTimeFormat = row.LongTime;
    f.CurrencyString = row.Currency;
    // Only the two Italian rows get localized month and day names; every other row keeps the
    // English defaults, and the time separator stays ':'.
    if (row.Lcid == 0x0410 || row.Lcid == 0x0810) {
      f.ShortMonthNames = {u"gen", u"feb", u"mar", u"apr", u"mag", u"giu", u"lug", u"ago", u"set", u"ott", u"nov", u"dic"};
      f.LongMonthNames = {u"gennaio", u"febbraio", u"marzo",     u"aprile",  u"maggio",   u"giugno",
                          u"luglio",  u"agosto",   u"settembre", u"ottobre", u"novembre", u"dicembre"};
      f.ShortDayNames = {u"dom", u"lun", u"mar", u"mer", u"gio", u"ven", u"sab"};
      f.LongDayNames = {u"domenica", u"luned\u00EC", u"marted\u00EC", u"mercoled\u00EC",
                        u"gioved\u00EC", u"venerd\u00EC", u"sabato"};
    }
    return TXlrFormatSettings(std::u16string(row.Name), f);
  }
  return TXlrFormatSettings(n, f);
}

TScopedCurrentFormat::TScopedCurrentFormat(const TXlrFormatSettings& s) {
  // FOld may be empty, meaning the machine settings; restoring it then removes the override.
  FOld = gGlobal.Get();
  TXlrFormatSettings::SetCurrentFormatGlobal(std::make_shared<const TXlrFormatSettings>(s));
}

// Nested scopes restore correctly only when they end in reverse order of creation.
TScopedCurrentFormat::~TScopedCurrentFormat() { TXlrFormatSettings::SetCurrentFormatGlobal(FOld); }

}  // namespace xlr
