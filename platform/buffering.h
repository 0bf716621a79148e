// The buffering that every host's outputs share; the host supplies how a full buffer goes out.
#ifndef KELVO_PLATFORM_BUFFERING_H_
#define KELVO_PLATFORM_BUFFERING_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace kv::platform {

// Appends `bytes` behind buffer[0, buffered), calling drain() to write the buffer out whenever it
// is full. drain() empties the buffer, or sets `failed`; once failed, nothing more is taken.
template <typename Drain>
bool append_buffered(std::span<std::uint8_t> buffer, std::size_t& buffered, bool& failed,
                     std::span<const std::uint8_t> bytes, Drain drain) {
  while (!failed && !bytes.empty()) {
    if (buffered == buffer.size() && !drain()) break;
    const std::size_t taken = std::min(bytes.size(), buffer.size() - buffered);
    std::memcpy(buffer.data() + buffered, bytes.data(), taken);
    buffered += taken;
    bytes = bytes.subspan(taken);
  }
  return !failed;
}

}  // namespace kv::platform

#endif  // KELVO_PLATFORM_BUFFERING_H_
