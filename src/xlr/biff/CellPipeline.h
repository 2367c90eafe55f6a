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

  // Reading thread: queues a record (its body copied) to be filed after the ones before,
  // with its cell position. The head goes in field by field: built in memory and copied
  // whole, it would be read back right after its fields were stored, which stalls.
  void Add(uint16_t id, int32_t row, int32_t col, int32_t xf, std::span<const uint8_t> body) {
    if (FFilling->Size + HeadBytes + body.size() > BatchBytes) HandOver();
    uint8_t* at = FFilling->Bytes.get() + FFilling->Size;
    const uint16_t size = static_cast<uint16_t>(body.size());
    std::memcpy(at + offsetof(THead, Rcx) + offsetof(TRCX, rRow), &row, 4);
    std::memcpy(at + offsetof(THead, Rcx) + offsetof(TRCX, rCol), &col, 4);
    std::memcpy(at + offsetof(THead, Rcx) + offsetof(TRCX, rXF), &xf, 4);
    std::memcpy(at + offsetof(THead, Id), &id, 2);
    std::memcpy(at + offsetof(THead, Size), &size, 2);
    if (!body.empty()) std::memcpy(at + HeadBytes, body.data(), body.size());
    FFilling->Size += HeadBytes + body.size();
  }

private:
  struct THead {
    TRCX Rcx;
    uint16_t Id;
    uint16_t Size;
  };
  static constexpr size_t HeadBytes = sizeof(THead);
  // A batch is handed over when the next record would take it past this (a record body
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
