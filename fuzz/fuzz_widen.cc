// Fuzz target: kv_widen's core with any bytes as a record file, whose reads and whose widened
// file's writes fail at points the input picks.
//
// The input: a count byte, two bytes (low first) for how many record bytes can be read before
// the record file fails or ends, two for how many bytes the widened file takes before a write
// fails, one that picks how the record file stops and the size the directory reports, then the
// bytes that the records repeat.
//
// What must hold for every input:
// - the widened bytes are the front of the expected file: min(N, 140), then each record as it
//   stands and 60 zero bytes; they stop where the first read or write failed, and the outcome
//   names that failure;
// - records past the 140th are never read, and nothing behind a failed read;
// - the size and zero-count tests give their verdict in their order, whatever the size;
// - a refusal is its message and tail cut together to 72 bytes, a line end, the usage line and
//   a line end, and a full standard output keeps exactly the front of that;
// - the name test refuses exactly a missing record file name and two equal names.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "platform/file_name.h"
#include "tests/support/memory_stream.h"
#include "widen/widen.h"

namespace {

using kv::ReadStatus;
using kv::test_kit::MemoryInput;
using kv::test_kit::MemoryOutput;
using kv::widen::RecordFileVerdict;
using kv::widen::WidenOutcome;

constexpr std::size_t kRecord = 162;
constexpr std::size_t kWidenedRecord = 222;

RecordFileVerdict expected_verdict(std::uint64_t size, ReadStatus count_status, unsigned count) {
  // An empty file has no count that fits it; a file whose count byte did not come is unreadable;
  // then the size must be 1 + 162 x N exactly, and N must not be 0.
  if (size == 0) return RecordFileVerdict::kSizeMismatch;
  if (count_status != ReadStatus::kByte) return RecordFileVerdict::kUnreadable;
  if (size != 1 + kRecord * count) return RecordFileVerdict::kSizeMismatch;
  return count == 0 ? RecordFileVerdict::kNoData : RecordFileVerdict::kAccepted;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  const unsigned count = data[0];
  const std::size_t readable = data[1] | std::size_t{data[2]} << 8;
  const std::size_t capacity = data[3] | std::size_t{data[4]} << 8;
  const unsigned stop = data[5];
  const std::string_view pattern(reinterpret_cast<const char*>(data) + 6, size - 6);

  // The record bytes: the pattern over and over, each round a little different.
  const std::size_t kept = count < 140 ? count : 140;
  const std::size_t record_bytes = kRecord * count;
  const std::size_t available = readable < record_bytes ? readable : record_bytes;
  std::string records(available, '\0');
  for (std::size_t i = 0; i < available && !pattern.empty(); ++i) {
    records[i] = static_cast<char>(pattern[i % pattern.size()] + i / pattern.size());
  }

  // The widened file it should give, whole.
  std::string expected(1, static_cast<char>(kept));
  for (std::size_t k = 0; k < kept && k * kRecord < available; ++k) {
    expected += records.substr(k * kRecord, kRecord);
    expected += std::string(60, '\0');
  }
  // Where the first failed read would leave it, and how far the writes get.
  const bool read_fails = available < kRecord * kept;
  const std::size_t read_stop = read_fails
                                    ? 1 + available / kRecord * kWidenedRecord + available % kRecord
                                    : 1 + kept * kWidenedRecord;
  const std::size_t written = capacity < read_stop ? capacity : read_stop;

  const ReadStatus last = stop % 2 == 0 ? ReadStatus::kEnd : ReadStatus::kError;
  MemoryInput record_file(records, last, 1 + stop / 2);
  MemoryOutput widened_file(capacity);
  const WidenOutcome outcome =
      kv::widen::widen_records(record_file, static_cast<std::uint8_t>(count), widened_file);
  KV_FUZZ_CHECK(widened_file.bytes() == std::string_view(expected).substr(0, written));
  const WidenOutcome expected_outcome = capacity < read_stop ? WidenOutcome::kWriteFailed
                                        : read_fails         ? WidenOutcome::kReadFailed
                                                             : WidenOutcome::kWidened;
  KV_FUZZ_CHECK(outcome == expected_outcome);
  // Nothing is read past the last record kept, nor behind a failure; all is read when it can be.
  KV_FUZZ_CHECK(record_file.consumed() <= std::min(available, kRecord * kept));
  if (outcome == WidenOutcome::kWidened) KV_FUZZ_CHECK(record_file.consumed() == kRecord * kept);
  if (outcome == WidenOutcome::kReadFailed) KV_FUZZ_CHECK(record_file.consumed() == available);

  // The size and zero-count tests, at sizes around the one the count asks for.
  const std::uint64_t file_size = stop % 7 == 0 ? readable : 1 + kRecord * count + stop % 3 - 1;
  for (ReadStatus count_status : {ReadStatus::kByte, ReadStatus::kEnd, ReadStatus::kError}) {
    for (std::uint64_t tried :
         {file_size, std::uint64_t{0}, std::uint64_t{1}, 1 + std::uint64_t{kRecord} * count}) {
      KV_FUZZ_CHECK(
          kv::widen::judge_record_file(tried, count_status, static_cast<std::uint8_t>(count)) ==
          expected_verdict(tried, count_status, count));
    }
  }

  // A refusal, its two parts taken from the pattern, onto a standard output that may fill up.
  const std::size_t split = readable % (pattern.size() + 1);
  const std::string_view message = pattern.substr(0, split);
  const std::string_view tail = pattern.substr(split);
  const std::string refusal = (std::string(message) + std::string(tail)).substr(0, 72) + "\r\n" +
                              "Usage : kv_widen READFILE [WRITEFILE]\r\n";
  const std::size_t out_capacity = capacity % (refusal.size() + 2);
  MemoryOutput out(out_capacity);
  const bool refused = kv::widen::write_refusal(out, message, tail);
  KV_FUZZ_CHECK(out.bytes() == std::string_view(refusal).substr(0, out_capacity));
  KV_FUZZ_CHECK(refused == (out_capacity >= refusal.size()));

  // The name test.
  const kv::FileName record_name(message);
  const kv::FileName widened_name(tail);
  const bool same = message.substr(0, 72) == tail.substr(0, 72);
  KV_FUZZ_CHECK(kv::widen::names_clash(record_name, widened_name) == (message.empty() || same));
  return 0;
}
