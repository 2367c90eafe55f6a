// Long runs of plain cell records (NUMBER, RK, LABELSST, BLANK, MULRK, MULBLANK, ROW) read
// on a second thread while the loading thread files their cells: the reading (the compound
// file, record headers, cell positions) goes ahead, the filing stays where the string table
// and the sheet were made, so that their memory is still in this core's cache. The records
// are filed in file order, each as it would be filed in line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "xlr/biff/RecordDispatcher.h"
#include "xlr/core/SpanReader.h"
#include "xlr/core/SpinWait.h"
#include "xlr/model/RecordLoader.h"

namespace xlr {

class TBiff8XFMap;

class TCellPipeline {
public:
  // Files a plain cell record whose position (row, column and mapped XF) was read;
  // false for any other id.
  static bool File(RecordDispatcher& d, uint16_t id, const TRCX& rcx, std::span<const uint8_t> body,
                   const TBiff8XFMap* xfMap) {
    switch (id) {
      case 0x0203: d.LoadNumberIntoSheet(rcx, TSpanReader(body).F64(6)); return true;
      case 0x027E: d.LoadRKIntoSheet(rcx, TSpanReader(body).U32(6)); return true;
      case 0x00FD: d.LoadSharedStringIntoSheet(rcx, TSpanReader(body).U32(6)); return true;
      case 0x0201: d.LoadBlankIntoSheet(rcx); return true;
      case 0x00BD:
      case 0x00BE: d.LoadMulCellsIntoSheet(rcx, id, body, xfMap); return true;
      case 0x0208: d.LoadRowIntoSheet(rcx, body, xfMap); return true;
      default: return false;
    }
  }

  // The string index of a LABELSST body of 10 bytes or more (row, column, XF, index).
  static int64_t SharedStringIndex(const uint8_t* body) {
    return static_cast<int64_t>(body[6] | (body[7] << 8) | (body[8] << 16) | (static_cast<uint32_t>(body[9]) << 24));
  }

  // Starts the reading thread, idle until Run; std::system_error when it cannot start.
  TCellPipeline(RecordDispatcher& d, const TBiff8XFMap* xfMap);
  ~TCellPipeline();
  TCellPipeline(const TCellPipeline&) = delete;
  TCellPipeline& operator=(const TCellPipeline&) = delete;

  // Runs read on the reading thread, which queues records with Add, and files them here as
  // they come; returns when read has returned and all it queued is filed. The first error
  // in file order is raised: a record that could not be filed, else what read raised after
  // queuing the records before it. Only read touches the reader's state meanwhile.
  void Run(const std::function<void()>& read);

  // Reading thread: queues a record to be filed after the ones before, with its cell
  // position. A NUMBER, RK, LABELSST or BLANK whose body holds its value goes in as its
  // position and value alone; any other record with its whole body. The entry is written
  // field by field from registers: built in memory and copied whole, it would be read back
  // right after its fields were stored, which stalls.
  void Add(uint16_t id, int32_t row, int32_t col, int32_t xf, std::span<const uint8_t> body) {
    switch (id) {
      case 0x0203:
        if (body.size() >= 14) return AddCell(id, row, col, xf, body.data() + 6, 8);
        break;
      case 0x027E:
      case 0x00FD:
        if (body.size() >= 10) return AddCell(id, row, col, xf, body.data() + 6, 4);
        break;
      case 0x0201: return AddCell(id, row, col, xf, nullptr, 0);
      default: break;
    }
    uint8_t* at = Room(WholeBytes + body.size());
    PutPosition(at, static_cast<uint16_t>(id | WholeFlag), row, col, xf);
    const uint16_t size = static_cast<uint16_t>(body.size());
    std::memcpy(at + CellBytes, &size, 2);
    if (!body.empty()) std::memcpy(at + WholeBytes, body.data(), body.size());
    FFilling->Size += WholeBytes + body.size();
  }

private:
  // An entry: id, row and column (16 bits each, as a BIFF8 cell holds them) and the mapped
  // XF, then for a cell of its own the value's bytes (8 of a NUMBER, 4 of an RK or a string
  // index, none of a BLANK); for any other record the id has WholeFlag set and the body's
  // size (16 bits) and the body follow.
  static constexpr size_t CellBytes = 10;
  static constexpr size_t WholeBytes = CellBytes + 2;
  static constexpr uint16_t WholeFlag = 0x8000;
  static void PutPosition(uint8_t* at, uint16_t id, int32_t row, int32_t col, int32_t xf) {
    const uint16_t r = static_cast<uint16_t>(row), c = static_cast<uint16_t>(col);
    std::memcpy(at, &id, 2);
    std::memcpy(at + 2, &r, 2);
    std::memcpy(at + 4, &c, 2);
    std::memcpy(at + 6, &xf, 4);
  }
  void AddCell(uint16_t id, int32_t row, int32_t col, int32_t xf, const uint8_t* value, size_t size) {
    uint8_t* at = Room(CellBytes + size);
    PutPosition(at, id, row, col, xf);
    if (size) std::memcpy(at + CellBytes, value, size);
    FFilling->Size += CellBytes + size;
  }
  // Room for an entry of n bytes in the batch being filled.
  uint8_t* Room(size_t n) {
    if (FFilling->Size + n > BatchBytes) HandOver();
    return FFilling->Bytes.get() + FFilling->Size;
  }
  // Files the entry at p; returns the entry after it.
  const uint8_t* FileEntry(const uint8_t* p);
  // The file string index of the entry at q when it is a LABELSST, else -1; q is moved past
  // it (kept at end).
  static int64_t StringIndexOf(const uint8_t*& q, const uint8_t* end);

  // A batch is handed over when the next entry would take it past this (a record body
  // has at most 8,224 bytes).
  static constexpr size_t BatchBytes = 256 * 1024;
  // The batches, all made up front: one being filled, the others queued or being filed.
  static constexpr size_t Batches = 6;
  struct TBatch {
    std::unique_ptr<uint8_t[]> Bytes = std::make_unique_for_overwrite<uint8_t[]>(BatchBytes);
    size_t Size = 0;
  };
  // Raised in the reading thread when the filing side has stopped.
  struct TStopped {};

  // Reading thread: queues the batch being filled and takes a free one (waits for it).
  void HandOver();
  void Read();
  void FileBatch(const TBatch& batch);

  RecordDispatcher& FDispatcher;
  const TBiff8XFMap* FXFMap;
  std::unique_ptr<TBatch> FFilling;
  std::mutex FMutex;
  TSpinWait FChanged;
  const std::function<void()>* FJob = nullptr;  // the read of the current Run
  bool FReading = false;                        // the job runs
  bool FStopped = false;                        // the filing side failed: reading stops
  bool FQuit = false;
  std::exception_ptr FReadError;
  std::deque<std::unique_ptr<TBatch>> FQueue;
  std::vector<std::unique_ptr<TBatch>> FSpare;
  std::thread FThread;
};

}  // namespace xlr
