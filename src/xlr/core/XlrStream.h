// Seekable input streams with 64-bit positions: the base every reader reads from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace xlr {

class TStream {
public:
  virtual ~TStream() = default;
  // Reads up to count bytes; returns how many arrived (0 at the end).
  virtual size_t Read(void* buffer, size_t count) = 0;
  virtual int64_t Position() const = 0;
  virtual void SetPosition(int64_t pos) = 0;  // clamped to 0..Size()
  virtual int64_t Size() const = 0;
};

class TMemoryStream final : public TStream {
public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<uint8_t> bytes) : FData(std::move(bytes)) {}
  TMemoryStream(const uint8_t* data, size_t count) : FData(data, data + count) {}
  size_t Read(void* buffer, size_t count) override;
  int64_t Position() const override { return FPos; }
  void SetPosition(int64_t pos) override;
  int64_t Size() const override { return static_cast<int64_t>(FData.size()); }
  const std::vector<uint8_t>& Data() const { return FData; }
  std::vector<uint8_t>& Data() { return FData; }

private:
  std::vector<uint8_t> FData;
  int64_t FPos = 0;
};

// Read-only file stream; the file is closed when the object goes.
class TFileStream final : public TStream {
public:
  // Throws EXlrException with the system's reason when the file cannot be opened.
  explicit TFileStream(const std::string& utf8Path);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;
  size_t Read(void* buffer, size_t count) override;
  int64_t Position() const override { return FPos; }
  void SetPosition(int64_t pos) override;
  int64_t Size() const override { return FSize; }

private:
  std::FILE* FFile = nullptr;
  int64_t FSize = 0;
  int64_t FPos = 0;
};

}  // namespace xlr
