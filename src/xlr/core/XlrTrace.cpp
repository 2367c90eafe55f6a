/*
 * Gives TXlrTrace::OnError its single definition; constinit makes it constant-initialized before
 * any dynamic start-up code runs.
 */
#include "xlr/core/XlrTrace.h"

namespace xlr {

constinit TXlrTraceListener TXlrTrace::OnError;

}  // namespace xlr
