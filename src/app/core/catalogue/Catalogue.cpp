/*
 * Builds a column store of a table: the first added row names the columns, and each later row is a
 * product. Each column stores its distinct texts once, plus one code per product, found through an
 * open-addressing hash table while rows come in. The builder buffers up to kBlockRows rows,
 * hashing cells on arrival, and Flush encodes a whole block column by column. Finish flushes,
 * drops trailing unnamed columns, and has each column trim and group its texts. The lazy Upper and
 * Number caches read those trimmed texts.
 */
#include "app/core/catalogue/Catalogue.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

#include "app/core/catalogue/CatalogueText.h"

namespace qv {

namespace {
// Spreads every input bit over the word, so both the low bits that pick a slot and the high bits
// kept as a tag vary.
inline uint64_t Mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  h ^= h >> 33;
  return h;
}

}  // namespace

uint64_t TCatalogueColumn::HashText(const QString& s) {
  // Hashes the raw UTF-16 bytes 8 at a time, then the last 0-7 bytes with their count. The start
  // value mixes in the length.
  const auto* b = reinterpret_cast<const unsigned char*>(s.constData());
  std::size_t len = std::size_t(s.size()) * 2;
  uint64_t h = 0x9E3779B97F4A7C15ULL ^ len;
  while (len >= 8) {
    uint64_t w;
    std::memcpy(&w, b, 8);
    h = (h ^ Mix(w)) * 0x100000001B3ULL;
    b += 8;
    len -= 8;
  }
  uint64_t tail = 0;
  std::memcpy(&tail, b, len);
  return Mix(h ^ tail ^ (uint64_t(len) << 56));
}

namespace {

bool SameText(const QString& a, const QString& b) {
  // A text the cell-text cache handed out again shares its characters with the stored one.
  return a.size() == b.size() &&
         (a.constData() == b.constData() || std::memcmp(a.constData(), b.constData(), std::size_t(a.size()) * 2) == 0);
}
}  // namespace

uint32_t TCatalogueColumn::Encode(const QString& text, uint64_t h) {
  // The table size stays a power of two so that & mask wraps. A slot of 0 is empty; otherwise it
  // holds the hash's high 32 bits as a tag, with code + 1 below.
  if (FSlots.empty()) FSlots.assign(16, 0);
  const uint64_t tag = h & 0xFFFFFFFF00000000ULL;
  std::size_t mask = FSlots.size() - 1;
  std::size_t i = std::size_t(h) & mask;
  while (const uint64_t slot = FSlots[i]) {
    if ((slot & 0xFFFFFFFF00000000ULL) == tag) {
      const uint32_t code = uint32_t(slot) - 1;
      if (SameText(FValues[code], text)) return code;
    }
    i = (i + 1) & mask;
  }
  const uint32_t code = uint32_t(FValues.size());
  FValues.push_back(text);
  FHashes.push_back(h);
  FSlots[i] = tag | (code + 1);
  // The table is kept at most half full: with 16 slots, the ninth value grows it to 32, and every
  // code is placed again from FHashes.
  if (FValues.size() * 2 > FSlots.size()) {
    // Grow and put every code back.
    FSlots.assign(FSlots.size() * 2, 0);
    mask = FSlots.size() - 1;
    for (uint32_t c = 0; c < FValues.size(); ++c) {
      std::size_t j = std::size_t(FHashes[c]) & mask;
      while (FSlots[j]) j = (j + 1) & mask;
      FSlots[j] = (FHashes[c] & 0xFFFFFFFF00000000ULL) | (c + 1);
    }
  }
  return code;
}

const QString& TCatalogueColumn::Upper(uint32_t code) const {
  // Rebuilt whenever its size differs from the value count, from the trimmed texts that Finish
  // fills.
  if (FUpper.size() != FValues.size()) {
    FUpper.resize(FValues.size());
    for (std::size_t i = 0; i < FValues.size(); ++i) FUpper[i] = UpperText(FTrimmed[i]);
  }
  return FUpper[code];
}

double TCatalogueColumn::Number(uint32_t code) const {
  if (FNumber.size() != FValues.size()) {
    FNumber.resize(FValues.size());
    for (std::size_t i = 0; i < FValues.size(); ++i) FNumber[i] = ParseNumberText(FTrimmed[i]);
  }
  return FNumber[code];
}

void TCatalogueColumn::Finish() {
  // Only needed while rows come in.
  FSlots = {};
  FHashes = {};
  const std::size_t n = FValues.size();
  FTrimmed.resize(n);
  FGroup.assign(n, NoGroup);
  std::vector<uint32_t> offered;
  offered.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    FTrimmed[i] = TrimText(FValues[i]);
    // Empty and "0" texts are not offered and stay NoGroup.
    if (!FTrimmed[i].isEmpty() && FTrimmed[i] != u"0") offered.push_back(uint32_t(i));
  }
  FGroupCount = 0;
  if (offered.empty()) return;

  // Sorted without regard to case, in the user's language; texts that compare
  // equal form one group.
  QCollator collator{QLocale()};
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::vector<QCollatorSortKey> keys;
  keys.reserve(offered.size());
  // Folding first also makes the C locale, which compares plainly, ignore case.
  for (uint32_t code : offered) keys.push_back(collator.sortKey(FTrimmed[code].toCaseFolded()));
  std::vector<uint32_t> order(offered.size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(),
                   [&](uint32_t a, uint32_t b) { return keys[a].compare(keys[b]) < 0; });
  uint32_t group = 0;
  for (std::size_t k = 0; k < order.size(); ++k) {
    // Neighbours that compare equal share a group: "Blu", "rosso", "Rosso" give groups 0, 1, 1 and
    // FGroupCount 2.
    if (k > 0 && keys[order[k - 1]].compare(keys[order[k]]) != 0) ++group;
    FGroup[offered[order[k]]] = group;
  }
  FGroupCount = group + 1;
}

QString TCatalogue::Cells(int col, int row) const {
  // Row 0 is the names row; rows 1 to FProductCount map to product row - 1.
  if (col < 0 || col >= ColCount() || row < 0 || row > FProductCount) return {};
  if (row == 0) return Names[std::size_t(col)];
  return Columns[std::size_t(col)].Cell(uint32_t(row - 1));
}

void TCatalogueBuilder::SetColumnCount(int cols) {
  // Buffered rows are flushed with the old column count first. New columns get the empty text's
  // code for each existing product.
  Flush();
  cols = std::max(cols, 0);
  FCat->Names.resize(std::size_t(cols));
  FCat->Columns.resize(std::size_t(cols));
  for (auto& c : FCat->Columns) c.Codes.resize(std::size_t(FCat->FProductCount), c.Encode(QString()));
}

void TCatalogueBuilder::ExpectRows(int rows) {
  // At most this many codes (64 MB) are made room for ahead.
  constexpr std::size_t kMaxAhead = std::size_t(1) << 24;
  if (rows <= 0 || FCat->Columns.empty()) return;
  const std::size_t per = std::size_t(FCat->FProductCount) + std::size_t(rows);
  // Room is made only while all columns together need at most 2^24 codes, e.g. up to 1,677,721
  // rows for 10 columns.
  if (per > kMaxAhead / FCat->Columns.size()) return;
  for (auto& c : FCat->Columns) c.Codes.reserve(per);
}

void TCatalogueBuilder::AddRow(std::vector<QString>& cells) {
  const std::size_t cols = FCat->Names.size();
  if (!FHaveNames) {
    for (std::size_t c = 0; c < cols; ++c) FCat->Names[c] = c < cells.size() ? cells[c] : QString();
    FHaveNames = true;
    return;
  }
  static const QString zero = QStringLiteral("0"), dash = QStringLiteral("-");
  if (FBlock.size() != cols * kBlockRows) {
    FBlock.assign(cols * kBlockRows, QString());
    FBlockHashes.assign(cols * kBlockRows, 0);
    FBlockCodes.assign(cols * kBlockRows, 0);
    FMemo.assign(cols * kMemo, TMemo());
  }
  const std::size_t r = std::size_t(FBlockRows);
  for (std::size_t c = 0; c < cols; ++c) {
    QString& slot = FBlock[c * kBlockRows + r];
    if (c >= cells.size()) slot = QString();
    else if (FZeroAsDash && cells[c] == zero) slot = dash;
    else slot = std::move(cells[c]);
    // Cells are moved out of the caller's vector. A memo matching these characters and size gives
    // the code without hashing. Codes are stored + 1, so 0 means encode at Flush.
    const TMemo& memo = FMemo[c * kMemo + MemoSlot(slot)];
    if (memo.Used && memo.Chars == slot.constData() && memo.Size == slot.size()) {
      FBlockCodes[c * kBlockRows + r] = memo.Code + 1;
      continue;
    }
    FBlockCodes[c * kBlockRows + r] = 0;
    FBlockHashes[c * kBlockRows + r] = TCatalogueColumn::HashText(slot);
  }
  ++FCat->FProductCount;
  // The product counts as soon as it is buffered; a full block is encoded at once.
  if (++FBlockRows == kBlockRows) Flush();
}

void TCatalogueBuilder::Flush() {
  if (FBlockRows == 0) return;
  const std::size_t cols = FCat->Names.size();
  for (std::size_t c = 0; c < cols; ++c) {
    TCatalogueColumn& column = FCat->Columns[c];
    const std::size_t base = c * kBlockRows;
    for (std::size_t r = 0; r < std::size_t(FBlockRows); ++r) {
      if (const uint32_t known = FBlockCodes[base + r]) {
        column.Codes.push_back(known - 1);
        continue;
      }
      const QString& text = FBlock[base + r];
      const uint32_t code = column.Encode(text, FBlockHashes[base + r]);
      column.Codes.push_back(code);
      TMemo& memo = FMemo[c * kMemo + MemoSlot(text)];
      memo.Chars = text.constData();
      memo.Size = text.size();
      // The memo points at characters. If the column stored another copy, Keep holds this text so
      // those characters stay alive. If the column stored this very text, the column keeps them
      // and Keep is released.
      if (column.Value(code).constData() == memo.Chars) {
        if (!memo.Keep.isNull()) memo.Keep = QString();
      } else {
        memo.Keep = text;
      }
      memo.Code = code;
      memo.Used = true;
    }
  }
  FBlockRows = 0;
}

int TCatalogueBuilder::RowCount() const { return FHaveNames ? FCat->FProductCount + 1 : 0; }

std::unique_ptr<TCatalogue> TCatalogueBuilder::Finish() {
  Flush();
  FBlock = {};
  FBlockHashes = {};
  FBlockCodes = {};
  FMemo = {};
  auto& names = FCat->Names;
  if (FZeroAsDash)
    for (auto& n : names)
      if (n == u"0") n = QStringLiteral("-");
  // Every column up to the last named one stays, blank names in the middle too.
  std::size_t keep = names.size();
  while (keep > 0 && IsBlankText(names[keep - 1])) --keep;
  // Names "A", "", "B", "" keep 3 columns.
  names.resize(keep);
  FCat->Columns.resize(keep);
  for (auto& c : FCat->Columns) c.Finish();
  auto out = std::move(FCat);
  FCat = std::make_unique<TCatalogue>();
  FHaveNames = false;
  return out;
}

}  // namespace qv
