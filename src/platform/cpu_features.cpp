#include "platform/cpu_features.h"

// The C library's header declares its tests with C's _Bool, which only GCC takes in C++.
#if defined(__x86_64__) && !defined(__clang__) && __has_include(<sys/platform/x86.h>)
#include <sys/platform/x86.h>
#define WIZARD_CPU_FROM_LIBC 1
#endif

namespace platform {

#if defined(WIZARD_CPU_FROM_LIBC)

bool CpuHas(CpuFeature feature) {
  switch (feature) {
    case CpuFeature::kSsse3:
      return CPU_FEATURE_ACTIVE(SSSE3);
    case CpuFeature::kAvx2:
      return CPU_FEATURE_ACTIVE(AVX2);
    case CpuFeature::kAvx512f:
      return CPU_FEATURE_ACTIVE(AVX512F);
    case CpuFeature::kBmi2:
      return CPU_FEATURE_ACTIVE(BMI2);
    case CpuFeature::kPclmul:
      return CPU_FEATURE_ACTIVE(PCLMULQDQ);
    case CpuFeature::kPopcnt:
      return CPU_FEATURE_ACTIVE(POPCNT);
    case CpuFeature::kAvx512bw:
      return CPU_FEATURE_ACTIVE(AVX512BW);
  }
  return false;
}

bool CpuDepositsSlowly() {
  // The C library keeps leaf 1 of CPUID first; its EAX holds the family, extended past 0Fh.
  const unsigned signature = __x86_get_cpuid_feature_leaf(0)->cpuid_array[0];
  unsigned family = (signature >> 8) & 0xF;
  if (family == 0xF) {
    family += (signature >> 20) & 0xFF;
  }
  return family == 0x17 || family == 0x18;
}

#elif defined(__x86_64__) || defined(__i386__)

bool CpuHas(CpuFeature feature) {
  __builtin_cpu_init();
  switch (feature) {
    case CpuFeature::kSsse3:
      return __builtin_cpu_supports("ssse3");
    case CpuFeature::kAvx2:
      return __builtin_cpu_supports("avx2");
    case CpuFeature::kAvx512f:
      return __builtin_cpu_supports("avx512f");
    case CpuFeature::kBmi2:
      return __builtin_cpu_supports("bmi2");
    case CpuFeature::kPclmul:
      return __builtin_cpu_supports("pclmul");
    case CpuFeature::kPopcnt:
      return __builtin_cpu_supports("popcnt");
    case CpuFeature::kAvx512bw:
      return __builtin_cpu_supports("avx512bw");
  }
  return false;
}

bool CpuDepositsSlowly() {
  __builtin_cpu_init();
  return __builtin_cpu_is("znver1") || __builtin_cpu_is("znver2");
}

#else

bool CpuHas(CpuFeature) {
  return false;
}

bool CpuDepositsSlowly() {
  return false;
}

#endif

}  // namespace platform
