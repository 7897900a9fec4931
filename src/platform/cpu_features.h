// What the processor offers the fast paths, as the C library found out when the program started.
// Asking the processor again (the compiler's __builtin_cpu_supports) runs a constructor of its own
// at every start that issues CPUID a dozen times, each a trip to the hypervisor on a virtual
// machine: about a tenth of a bare process's start-up.
#pragma once

// Set where the x86 fast paths (SSE, AVX) can be compiled at all; CpuHas decides at run time
// whether they run.
#if defined(__x86_64__) || defined(__i386__)
#define WIZARD_HAVE_X86_PATHS 1
#endif

namespace platform {

enum class CpuFeature {
  kSsse3,
  kAvx2,
  kAvx512f,
  kAvx512bw,
  kBmi2,
  kPclmul,
  kPopcnt,
};

// True when the processor has `feature` and the system lets programs use it.
bool CpuHas(CpuFeature feature);

// True on processors that run the bit deposit of BMI2 (PDEP) in microcode, tens of times slower
// than elsewhere: AMD's families 17h and 18h.
bool CpuDepositsSlowly();

}  // namespace platform
