// The output buffer of platform/files.cc over the scripted host: every byte goes out once and in
// order however the host cuts the writes up, a failed write drops the rest, and a keyboard break
// in the middle of a write-out writes exactly what is left.
#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "tests/host/scripted_host.h"

namespace kv::platform {
namespace {

using test_host::scripted_writes;
using test_host::ScriptedWrites;

constexpr std::intptr_t kFile = 3;

// Bytes that show a lost, doubled or swapped piece: no run of them repeats within the buffer.
std::string numbered_bytes(std::size_t size) {
  std::string bytes;
  for (std::size_t i = 0; bytes.size() < size; ++i) bytes += std::to_string(i) + ',';
  bytes.resize(size);
  return bytes;
}

std::span<const std::uint8_t> as_bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// One buffer for every test, which a scripted break reaches as the host's break handling does.
OutputBuffer g_buffer;

ScriptedWrites& start(std::size_t most_per_write) {
  g_buffer = OutputBuffer();
  scripted_writes() = ScriptedWrites();
  scripted_writes().most_per_write = most_per_write;
  return scripted_writes();
}

TEST(OutputBuffer, WritesEveryByteOnceThroughShortAndRetriedWrites) {
  struct Case {
    std::size_t most_per_write;
    bool every_other_retried;
  };
  // Bytes past one buffer's worth, so that appending drains a full buffer too.
  const std::string bytes = numbered_bytes(2 * kBufferBytes + 1000);
  for (const Case c : {Case{kBufferBytes, false}, Case{kBufferBytes - 1, true}, Case{4093, false},
                       Case{1000, true}}) {
    start(c.most_per_write).every_other_retried = c.every_other_retried;
    // In pieces of several sizes, one of them larger than the buffer.
    const std::string_view all = bytes;
    EXPECT_TRUE(g_buffer.append(kFile, as_bytes(std::string(all.substr(0, 10)))));
    EXPECT_TRUE(g_buffer.append(kFile, as_bytes(std::string(all.substr(10, kBufferBytes + 5)))));
    EXPECT_TRUE(g_buffer.append(kFile, as_bytes(std::string(all.substr(kBufferBytes + 15)))));
    EXPECT_TRUE(g_buffer.drain(kFile));
    EXPECT_TRUE(scripted_writes().written == bytes) << c.most_per_write;
    EXPECT_FALSE(g_buffer.failed());
  }
}

TEST(OutputBuffer, AFailedWriteDropsTheRestAndTakesNothingMore) {
  const std::string bytes = numbered_bytes(kBufferBytes + 100);
  start(1000).writes_before_failure = 3;
  EXPECT_FALSE(g_buffer.append(kFile, as_bytes(bytes)));
  EXPECT_TRUE(g_buffer.failed());
  // The three writes that went through, and nothing after the failure.
  EXPECT_TRUE(scripted_writes().written == bytes.substr(0, 3000));
  const std::size_t writes = scripted_writes().writes;
  EXPECT_FALSE(g_buffer.append(kFile, as_bytes(std::string("more"))));
  EXPECT_FALSE(g_buffer.drain(kFile));
  EXPECT_TRUE(g_buffer.room(1).empty());
  EXPECT_EQ(scripted_writes().writes, writes);
  EXPECT_EQ(scripted_writes().written.size(), 3000u);
}

TEST(OutputBuffer, ABreakDuringAWriteOutWritesExactlyWhatIsLeft) {
  const std::string bytes = numbered_bytes(10'000);
  for (const std::size_t break_at : {std::size_t{1}, std::size_t{2}, std::size_t{7}}) {
    std::string at_break;
    start(999).on_wait = [&](std::size_t write_number) {
      if (write_number != break_at) return;
      g_buffer.write_out_for_break(kFile);
      at_break = scripted_writes().written;
      // The program ends at a break: every later write fails.
      scripted_writes().writes_before_failure = scripted_writes().writes;
    };
    ASSERT_TRUE(g_buffer.append(kFile, as_bytes(bytes)));
    EXPECT_FALSE(g_buffer.drain(kFile));
    EXPECT_TRUE(at_break == bytes) << "break at write " << break_at;
  }
}

}  // namespace
}  // namespace kv::platform
