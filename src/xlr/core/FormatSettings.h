// Number and date settings: the invariant culture for values stored in files and
// the user's regional settings for text shown to the user.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace xlr {

// One copy of the number and date settings.
struct TFormatSettings {
  char16_t DecimalSeparator = u'.';
  char16_t ThousandSeparator = u',';  // 0 = none
  char16_t DateSeparator = u'/';
  char16_t TimeSeparator = u':';
  char16_t ListSeparator = u',';
  std::u16string ShortDateFormat = u"M/d/yyyy";
  std::u16string LongDateFormat = u"dddd, MMMM dd, yyyy";
  std::u16string ShortTimeFormat = u"h:mm AMPM";
  std::u16string LongTimeFormat = u"h:mm:ss AMPM";
  std::u16string TimeAMString = u"AM";
  std::u16string TimePMString = u"PM";
  std::u16string CurrencyString = u"$";
  uint8_t CurrencyFormat = 0;
  uint8_t NegCurrFormat = 0;
  uint8_t CurrencyDecimals = 2;
  uint16_t TwoDigitYearCenturyWindow = 50;
  std::array<std::u16string, 12> ShortMonthNames{u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                                 u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
  std::array<std::u16string, 12> LongMonthNames{u"January", u"February", u"March",     u"April",
                                                u"May",     u"June",     u"July",      u"August",
                                                u"September", u"October", u"November", u"December"};
  std::array<std::u16string, 7> ShortDayNames{u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};
  std::array<std::u16string, 7> LongDayNames{u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                             u"Thursday", u"Friday", u"Saturday"};

  bool operator==(const TFormatSettings&) const = default;
};

class TXlrFormatSettings {
public:
  TXlrFormatSettings(std::u16string localeName, TFormatSettings fmt);

  const std::u16string& LocaleName() const { return FLocaleName; }
  uint32_t LocaleID() const { return FLocaleID; }
  const TFormatSettings& Format() const { return Fmt0; }

  // Invariant settings ("." decimals, "," thousands, M/d/yyyy).
  static const TXlrFormatSettings& Invariant();
  // The current culture: the global override when one is set, else the machine's. Shared,
  // so that it stays whole for as long as the caller holds it, even when another thread
  // replaces the current culture meanwhile.
  static std::shared_ptr<const TXlrFormatSettings> Current();
  // Current() when current is true, else the invariant settings (held by no one).
  static std::shared_ptr<const TXlrFormatSettings> CurrentOrInvariant(bool current);
  // The machine's regional settings, read once from the process locale (LC_ALL/LC_NUMERIC/LANG).
  static const TXlrFormatSettings& Machine();
  // Replaces the current culture (nullptr restores the machine's); lets tests be deterministic.
  static void SetCurrentFormatGlobal(std::shared_ptr<const TXlrFormatSettings> settings);
  // Settings built from a locale name such as "it-IT" or "en-US"; unknown names give
  // the invariant numbers with that name.
  static TXlrFormatSettings FromLocaleName(const std::u16string& localeName);

  bool operator==(const TXlrFormatSettings& o) const {
    return FLocaleName == o.FLocaleName && FLocaleID == o.FLocaleID && Fmt0 == o.Fmt0;
  }

private:
  std::u16string FLocaleName;
  uint32_t FLocaleID = 0;
  TFormatSettings Fmt0;
};

// Sets the current culture for the life of the object (tests).
class TScopedCurrentFormat {
public:
  explicit TScopedCurrentFormat(const TXlrFormatSettings& s);
  ~TScopedCurrentFormat();
  TScopedCurrentFormat(const TScopedCurrentFormat&) = delete;
  TScopedCurrentFormat& operator=(const TScopedCurrentFormat&) = delete;

private:
  std::shared_ptr<const TXlrFormatSettings> FOld;
};

// A record holding one copy of settings.
struct TRegionalSettings {
  TFormatSettings Fmt;
  static TRegionalSettings InvariantCulture() { return {TXlrFormatSettings::Invariant().Format()}; }
  static TRegionalSettings CurrentCulture() { return {TXlrFormatSettings::Current()->Format()}; }
  static TRegionalSettings GetSettings(bool current) { return current ? CurrentCulture() : InvariantCulture(); }
};

// Windows-style locale identifier of a name ("it-IT" -> 0x0410); 0x007F for the
// invariant (empty) name, 0x0C00 when the name is unknown.
uint32_t LocaleNameToLCID(const std::u16string& localeName);

}  // namespace xlr
