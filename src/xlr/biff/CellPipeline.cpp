#include "xlr/biff/CellPipeline.h"

#include <cstring>
#include <utility>

#include "xlr/model/SST.h"
#include "xlr/model/WorkbookGlobals.h"

namespace xlr {

TCellPipeline::TCellPipeline(RecordDispatcher& d, const TBiff8XFMap* xfMap)
    : FDispatcher(d), FXFMap(xfMap), FFilling(std::make_unique<TBatch>()) {
  FSpare.reserve(Batches);
  for (size_t b = 1; b < Batches; ++b) FSpare.push_back(std::make_unique<TBatch>());
  FThread = std::thread([this] { Read(); });
}

TCellPipeline::~TCellPipeline() {
  {
    const std::lock_guard<std::mutex> lock(FMutex);
    FQuit = true;
    FChanged.Changed();
  }
  FThread.join();
}

void TCellPipeline::Run(const std::function<void()>& read) {
  {
    const std::lock_guard<std::mutex> lock(FMutex);
    FJob = &read;
    FReading = true;
    FStopped = false;
    FReadError = nullptr;
    FChanged.Changed();
  }
  std::exception_ptr fileError;
  for (;;) {
    std::unique_ptr<TBatch> batch;
    {
      std::unique_lock<std::mutex> lock(FMutex);
      FChanged.Wait(lock, [&] { return !FQueue.empty() || !FReading; });
      if (FQueue.empty()) break;  // the reading has ended and everything is taken
      batch = std::move(FQueue.front());
      FQueue.pop_front();
    }
    // After a failure the batches are only given back, until the reading has stopped.
    if (!fileError) {
      try {
        FileBatch(*batch);
      } catch (...) {
        fileError = std::current_exception();
        const std::lock_guard<std::mutex> lock(FMutex);
        FStopped = true;
        FChanged.Changed();
      }
    }
    batch->Size = 0;
    const std::lock_guard<std::mutex> lock(FMutex);
    FSpare.push_back(std::move(batch));  // never grows: room for every batch was made
    FChanged.Changed();
  }
  // Cells filed while the string table was read may still be looked up behind: that ends
  // here (a failure there is raised by the next look-up in line, as the earlier one).
  FDispatcher.JoinStringResolver();
  if (fileError) std::rethrow_exception(fileError);
  if (FReadError) std::rethrow_exception(std::exchange(FReadError, nullptr));
}

void TCellPipeline::HandOver() {
  if (FFilling->Size == 0) return;
  std::unique_lock<std::mutex> lock(FMutex);
  FChanged.Wait(lock, [&] { return !FSpare.empty() || FStopped; });
  if (FStopped) throw TStopped();
  FQueue.push_back(std::move(FFilling));
  FFilling = std::move(FSpare.back());
  FSpare.pop_back();
  FChanged.Changed();
}

void TCellPipeline::Read() {
  std::unique_lock<std::mutex> lock(FMutex);
  for (;;) {
    FChanged.Wait(lock, [&] { return FQuit || FJob; });
    if (FQuit) return;
    const std::function<void()>* job = std::exchange(FJob, nullptr);
    lock.unlock();
    std::exception_ptr error;
    try {
      (*job)();
      HandOver();
    } catch (const TStopped&) {
    } catch (...) {
      error = std::current_exception();
      // The records queued before the one that failed are filed first.
      try {
        HandOver();
      } catch (...) {
      }
    }
    lock.lock();
    FFilling->Size = 0;
    FReadError = error;
    FReading = false;
    FChanged.Changed();
  }
}

int64_t TCellPipeline::StringIndexOf(const uint8_t*& q, const uint8_t* end) {
  if (q >= end) return -1;
  uint16_t id;
  std::memcpy(&id, q, 2);
  switch (id) {
    case 0x0203: q += CellBytes + 8; return -1;
    case 0x027E: q += CellBytes + 4; return -1;
    case 0x00FD: {
      const uint8_t* value = q + CellBytes;
      q = value + 4;
      return TSpanReader(value, 4).U32(0);
    }
    case 0x0201: q += CellBytes; return -1;
    default: {
      uint16_t size;
      std::memcpy(&size, q + CellBytes, 2);
      q += WholeBytes + size;
      return -1;
    }
  }
}

const uint8_t* TCellPipeline::FileEntry(const uint8_t* p) {
  uint16_t id, row, col;
  TRCX rcx;
  std::memcpy(&id, p, 2);
  std::memcpy(&row, p + 2, 2);
  std::memcpy(&col, p + 4, 2);
  std::memcpy(&rcx.rXF, p + 6, 4);
  rcx.rRow = row;
  rcx.rCol = col;
  const uint8_t* value = p + CellBytes;
  RecordDispatcher& d = FDispatcher;
  switch (id) {
    // The value's bytes are the file's own (little-endian).
    case 0x0203: d.LoadNumberIntoSheet(rcx, TSpanReader(value, 8).F64(0)); return value + 8;
    case 0x027E: d.LoadRKIntoSheet(rcx, TSpanReader(value, 4).U32(0)); return value + 4;
    case 0x00FD: d.LoadSharedStringIntoSheet(rcx, TSpanReader(value, 4).U32(0)); return value + 4;
    case 0x0201: d.LoadBlankIntoSheet(rcx); return value;
    default: {
      uint16_t size;
      std::memcpy(&size, value, 2);
      const uint8_t* body = p + WholeBytes;
      File(d, static_cast<uint16_t>(id & ~WholeFlag), rcx, std::span<const uint8_t>(body, size), FXFMap);
      return body + size;
    }
  }
}

void TCellPipeline::FileBatch(const TBatch& batch) {
  const uint8_t* p = batch.Bytes.get();
  const uint8_t* const end = p + batch.Size;
  // The string table is large and its places far apart: what the LABELSST records ahead
  // will touch is asked for early, the index slot RefsAhead records further on than the
  // reference count.
  constexpr int RefsAhead = 8;
  TSST& sst = FDispatcher.Globals.SST();
  // Once a table read behind is there, the cells filed without it get their entries, and
  // the ones from here on theirs as they come.
  if (sst.Loading() && sst.LoadedBehind()) {
    sst.Settle();
    FDispatcher.ResolvePendingStringsBehind();
  } else {
    FDispatcher.JoinStringResolverWhenDone();
  }
  if (sst.IndexCount() > 4096) {
    const uint8_t* forIndex = p;
    const uint8_t* forRefs = p;
    for (int k = 0; k < 2 * RefsAhead; ++k) sst.PrefetchIndex(StringIndexOf(forIndex, end));
    for (int k = 0; k < RefsAhead; ++k) sst.PrefetchRefs(StringIndexOf(forRefs, end));
    while (p < end) {
      sst.PrefetchIndex(StringIndexOf(forIndex, end));
      sst.PrefetchRefs(StringIndexOf(forRefs, end));
      p = FileEntry(p);
    }
  } else {
    while (p < end) p = FileEntry(p);
  }
}

}  // namespace xlr
