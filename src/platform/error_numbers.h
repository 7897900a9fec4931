// The run-time services' error numbers: what a run ends with, and what the list-file readers fail
// with. Apart from the rest of the program end so that the item readers need nothing else.
#pragma once

#include <cstdint>

namespace platform {

// Error numbers of the run-time services.
enum ErrorNumber : int16_t {
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kOutOfStringSpace = 14,
  kDeviceFault = 25,
  kFileNotFound = 53,
  kDeviceIoError = 57,
  kDiskFull = 61,
  kInputPastEndOfFile = 62,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kDiskMediaError = 72,
  kPathFileAccessError = 75,
};

}  // namespace platform
