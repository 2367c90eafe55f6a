// The trace: problems the reader steps over are described by an error-information object
// and handed to a listener, when one is registered (none by default).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "xlr/core/SharedSlot.h"

namespace xlr {

enum class TXlrError : int {
  Undefined = 0,
  XlsTooManyPageBreaks = 256,
  RowHeightTooBig = 257,
  XlsxInvalidName = 258,
  XlsxMissingPart = 259,
  HtmlSaveSharingViolation = 1024,
  MalformedUrl = 1280,
  RecoveryInvalidName = 1536,
  RecoveryInvalidFormulaTokens = 1537,
  RecoveryInvalidFormat = 1538,
};

class TXlrErrorInfo {
public:
  TXlrErrorInfo(TXlrError error, std::u16string message) : FError(error), FMessage(std::move(message)) {}
  virtual ~TXlrErrorInfo() = default;
  TXlrError Error() const { return FError; }
  const std::u16string& Message() const { return FMessage; }

  TXlrError FError;
  std::u16string FMessage;
};

class TXlsTooManyPageBreaksError : public TXlrErrorInfo {
public:
  TXlsTooManyPageBreaksError(std::u16string message, std::u16string fileName)
      : TXlrErrorInfo(TXlrError::XlsTooManyPageBreaks, std::move(message)), FFileName(std::move(fileName)) {}
  std::u16string FFileName;
};

class TXlsxInvalidNameError : public TXlrErrorInfo {
public:
  TXlsxInvalidNameError(std::u16string message, std::u16string fileName, std::u16string name, std::u16string definition)
      : TXlrErrorInfo(TXlrError::XlsxInvalidName, std::move(message)), FFileName(std::move(fileName)),
        FName(std::move(name)), FDefinition(std::move(definition)) {}
  std::u16string FFileName, FName, FDefinition;
};

class TXlsxMissingPartError : public TXlrErrorInfo {
public:
  TXlsxMissingPartError(std::u16string message, std::u16string fileName, std::u16string partName)
      : TXlrErrorInfo(TXlrError::XlsxMissingPart, std::move(message)), FFileName(std::move(fileName)),
        FPartName(std::move(partName)) {}
  std::u16string FFileName, FPartName;
};

class TRecoveryInvalidNameError : public TXlrErrorInfo {
public:
  TRecoveryInvalidNameError(std::u16string message, std::u16string fileName, int32_t nameIndex, std::u16string exceptionMsg)
      : TXlrErrorInfo(TXlrError::RecoveryInvalidName, std::move(message)), FFileName(std::move(fileName)),
        FNameIndex(nameIndex), FExceptionMsg(std::move(exceptionMsg)) {}
  std::u16string FFileName;
  int32_t FNameIndex;
  std::u16string FExceptionMsg;
};

class TRecoveryInvalidFormulaTokens : public TXlrErrorInfo {
public:
  TRecoveryInvalidFormulaTokens(std::u16string message, std::u16string fileName)
      : TXlrErrorInfo(TXlrError::RecoveryInvalidFormulaTokens, std::move(message)), FFileName(std::move(fileName)) {}
  std::u16string FFileName;
};

class TRecoveryInvalidFormat : public TXlrErrorInfo {
public:
  TRecoveryInvalidFormat(std::u16string message, std::u16string fileName, std::u16string invalidFormat)
      : TXlrErrorInfo(TXlrError::RecoveryInvalidFormat, std::move(message)), FFileName(std::move(fileName)),
        FInvalidFormat(std::move(invalidFormat)) {}
  std::u16string FFileName, FInvalidFormat;
};

// The trace's listener, set and read from any thread: a reader holds the listener it
// calls, so that one replaced meanwhile stays whole until that call returns.
class TXlrTraceListener {
public:
  using TListener = std::function<void(const TXlrErrorInfo&)>;
  TXlrTraceListener& operator=(TListener listener) {
    FListener.Set(listener ? std::make_shared<const TListener>(std::move(listener)) : nullptr);
    return *this;
  }
  std::shared_ptr<const TListener> Get() const { return FListener.Get(); }
  explicit operator bool() const { return Get() != nullptr; }

private:
  TSharedSlot<TListener> FListener;
};

// Process-wide, and safe to set and use from any thread: a listener runs on the thread
// that meets the problem.
struct TXlrTrace {
  using TListener = TXlrTraceListener::TListener;
  static inline std::atomic<bool> Enabled{true};
  static TXlrTraceListener OnError;  // defined in one file: no guard where its start-up code runs

  static bool Get_HasListeners() { return Enabled && OnError; }
  // Hands the information to the listener when enabled; the information is freed in every
  // case, also when the listener raises.
  static void Write(std::unique_ptr<TXlrErrorInfo> info) {
    if (!Enabled || !info) return;
    if (const std::shared_ptr<const TListener> listener = OnError.Get()) (*listener)(*info);
  }
};

}  // namespace xlr
