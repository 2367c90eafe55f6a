// Seekable input streams with 64-bit positions: the base every reader reads from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace xlr {

class TStream {
public:
  virtual ~TStream() = default;
  // Reads up to count bytes; returns how many arrived (0 at the end).
  virtual size_t Read(void* buffer, size_t count) = 0;
  // Reads up to count bytes as Read does and points data at them: where the stream already
  // holds them, when it holds them (no copy; they stay until the next call on the stream),
  // else in scratch, which has room for count bytes. Returns how many (0 at the end).
  virtual size_t ReadView(const uint8_t*& data, size_t count, uint8_t* scratch) {
    data = scratch;
    return Read(scratch, count);
  }
  virtual int64_t Position() const = 0;
  virtual void SetPosition(int64_t pos) = 0;  // clamped to 0..Size()
  virtual int64_t Size() const = 0;
  // Streams are read-only unless they say otherwise: raises EXlrException("Stream write Error").
  virtual size_t Write(const void* buffer, size_t count);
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
  // Writes at the position, growing the stream.
  size_t Write(const void* buffer, size_t count) override;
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
  // The path the stream was opened with.
  const std::string& FileName() const { return FFileName; }

private:
  std::FILE* FFile = nullptr;
  std::string FFileName;
  int64_t FSize = 0;
  int64_t FPos = 0;
};

// A stream over another (not owned) that tracks the position itself, so position
// queries cost nothing; the size is the one the wrapped stream had when wrapped.
class TBufferedReadStream final : public TStream {
public:
  explicit TBufferedReadStream(TStream& stream) : FStream(stream), FSize(stream.Size()), FPos(stream.Position()) {}
  size_t Read(void* buffer, size_t count) override {
    const size_t n = FStream.Read(buffer, count);
    FPos += static_cast<int64_t>(n);
    return n;
  }
  int64_t Position() const override { return FPos; }
  void SetPosition(int64_t pos) override {
    FStream.SetPosition(pos);
    FPos = FStream.Position();
  }
  int64_t Size() const override { return FSize; }
  size_t Write(const void* buffer, size_t count) override { return FStream.Write(buffer, count); }

private:
  TStream& FStream;
  int64_t FSize;
  int64_t FPos;
};

// Reads until count bytes arrived; a read that returns nothing before raises
// EXlrReadError("Stream read error").
void StreamReadAll(TStream& stream, void* buffer, size_t count);
// Writes all; a short write raises EXlrException("Stream write Error").
void StreamWriteAll(TStream& stream, const void* buffer, size_t count);

struct TStreamAux {
  static void ReadAll(TStream& stream, void* buffer, size_t count) { StreamReadAll(stream, buffer, count); }
};

struct Sh {
  // Reads count bytes into buffer[offset..]; buffer must hold offset + count bytes (else EXlrRangeError).
  static void Read(TStream& stream, std::span<uint8_t> buffer, size_t offset, size_t count);
  // With readAll false: one read call; returns the bytes actually read, and raises
  // EXlrReadError with XlrErr 101's text when that call returns none.
  static size_t Read(TStream& stream, std::span<uint8_t> buffer, size_t offset, bool readAll, size_t count);
  // Copies in blocks of 4095 bytes until a read returns nothing.
  static void CopyStream(TStream& source, TStream& dest);
};

std::unique_ptr<TMemoryStream> TMemoryStream_Create(std::span<const uint8_t> bytes);
// A copy of count bytes from offset; EXlrRangeError when they are not all inside.
std::unique_ptr<TMemoryStream> TMemoryStream_Create(std::span<const uint8_t> bytes, size_t offset, size_t count);
std::vector<uint8_t> TMemoryStream_ToArray(const TMemoryStream& stream);

// A new memory stream over a resource compiled into the program; EXlrException when it
// does not exist (the reader compiles none in, so every name is missing).
std::unique_ptr<TMemoryStream> GetResourceStream(std::string_view name);

}  // namespace xlr
