#include "xlr/biff/CellPipeline.h"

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
  const bool prefetch = sst.IndexCount() > 4096;
  const uint8_t* forIndex = p;
  const uint8_t* forRefs = p;
  // The file index of the record at q (moved past it) when it is a LABELSST, else -1.
  const auto step = [&](const uint8_t*& q) -> int64_t {
    if (q >= end) return -1;
    THead head;
    std::memcpy(&head, q, HeadBytes);
    const uint8_t* body = q + HeadBytes;
    q = body + head.Size;
    return head.Id == 0x00FD && head.Size >= 10 ? SharedStringIndex(body) : -1;
  };
  if (prefetch) {
    for (int k = 0; k < 2 * RefsAhead; ++k) sst.PrefetchIndex(step(forIndex));
    for (int k = 0; k < RefsAhead; ++k) sst.PrefetchRefs(step(forRefs));
  }
  while (p < end) {
    if (prefetch) {
      sst.PrefetchIndex(step(forIndex));
      sst.PrefetchRefs(step(forRefs));
    }
    THead head;
    std::memcpy(&head, p, HeadBytes);
    p += HeadBytes;
    File(FDispatcher, head.Id, head.Rcx, std::span<const uint8_t>(p, head.Size), FXFMap);
    p += head.Size;
  }
}

}  // namespace xlr
