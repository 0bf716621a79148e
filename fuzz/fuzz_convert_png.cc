// Fuzz target: any bytes as a PNG image (.png) through kv_convert's reader; fuzz_convert.h says
// what must hold.
#include "fuzz/fuzz_convert.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kv::fuzz::check_reader(kv::convert::FileKind::kPng, data, size);
  return 0;
}
