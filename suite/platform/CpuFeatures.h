#pragma once

namespace zw {

// Instruction sets the vector forms of pixel loops may use, chosen at run time.
enum class CpuLevel { Portable, Sse2, Avx2 };

// The best level this processor runs. The environment variable ZW_CPU set to
// "portable" holds every loop to its portable form, so that form can be run
// and tested on any machine.
CpuLevel supportedCpuLevel();

} // namespace zw
