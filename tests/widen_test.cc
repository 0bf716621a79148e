#include "widen/widen.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/support/memory_stream.h"

namespace kv::widen {
namespace {

using test_kit::MemoryInput;
using test_kit::MemoryOutput;

// `count` records of 162 bytes in which no two records, and no two neighbouring bytes, agree.
std::string records(std::size_t count) {
  std::string bytes;
  for (std::size_t i = 0; i < count * kRecordBytes; ++i) {
    bytes += static_cast<char>((i * 7 + i / kRecordBytes) % 251 + 1);
  }
  return bytes;
}

// A widened file with count byte `count` that holds the first `kept` records of `bytes`.
std::string widened(std::uint8_t count, std::size_t kept, const std::string& bytes) {
  std::string out(1, static_cast<char>(count));
  for (std::size_t k = 0; k < kept; ++k) {
    out += bytes.substr(k * kRecordBytes, kRecordBytes) + std::string(kPaddingBytes, '\0');
  }
  return out;
}

struct WidenCase {
  const char* what;
  std::uint8_t count;
  std::string records;   // the record file behind its count byte
  ReadStatus last;       // what the record file reports behind its bytes
  std::size_t capacity;  // room in the widened file
  WidenOutcome outcome;
  std::string widened;     // what the widened file holds afterwards
  std::size_t bytes_read;  // how much of the record file was read
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const WidenCase& c, std::ostream* os) { *os << c.what; }

const std::size_t kRoom = std::string::npos;

class Widen : public ::testing::TestWithParam<WidenCase> {};

TEST_P(Widen, CopiesAndPadsEachRecord) {
  const WidenCase& c = GetParam();
  for (std::size_t piece : {std::size_t{1}, std::size_t{4096}}) {
    MemoryInput in(c.records, c.last, piece);
    MemoryOutput out(c.capacity);
    EXPECT_EQ(widen_records(in, c.count, out), c.outcome) << c.what;
    EXPECT_EQ(out.bytes(), c.widened) << c.what;
    EXPECT_EQ(in.consumed(), c.bytes_read) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Widen,
    ::testing::Values(
        WidenCase{"one record", 1, records(1), ReadStatus::kEnd, kRoom, WidenOutcome::kWidened,
                  widened(1, 1, records(1)), 162},
        WidenCase{"140 records", 140, records(140), ReadStatus::kEnd, kRoom, WidenOutcome::kWidened,
                  widened(140, 140, records(140)), 140 * 162},
        WidenCase{"141 records: the last is never read", 141, records(141), ReadStatus::kEnd, kRoom,
                  WidenOutcome::kWidened, widened(140, 140, records(141)), 140 * 162},
        WidenCase{"255 records", 255, records(255), ReadStatus::kEnd, kRoom, WidenOutcome::kWidened,
                  widened(140, 140, records(255)), 140 * 162},
        WidenCase{"the file shrank inside record 2", 2, records(2).substr(0, 243), ReadStatus::kEnd,
                  kRoom, WidenOutcome::kReadFailed,
                  widened(2, 1, records(2)) + records(2).substr(162, 81), 243},
        WidenCase{"a device error behind record 1", 3, records(1), ReadStatus::kError, kRoom,
                  WidenOutcome::kReadFailed, widened(3, 1, records(1)), 162},
        WidenCase{"no room for the count byte", 1, records(1), ReadStatus::kEnd, 0,
                  WidenOutcome::kWriteFailed, "", 0},
        WidenCase{"the disk fills inside record 2", 2, records(2), ReadStatus::kEnd, 300,
                  WidenOutcome::kWriteFailed, widened(2, 2, records(2)).substr(0, 300), 240},
        WidenCase{"the disk fills inside the padding", 1, records(1), ReadStatus::kEnd, 200,
                  WidenOutcome::kWriteFailed, widened(1, 1, records(1)).substr(0, 200), 162}));

struct VerdictCase {
  std::uint64_t size;
  ReadStatus count_status;
  std::uint8_t count;
  RecordFileVerdict verdict;
};

void PrintTo(const VerdictCase& c, std::ostream* os) {
  *os << "size " << c.size << ", count " << int{c.count};
}

class Verdict : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(Verdict, TestsTheSizeBeforeTheCount) {
  const VerdictCase& c = GetParam();
  EXPECT_EQ(judge_record_file(c.size, c.count_status, c.count), c.verdict)
      << "size " << c.size << ", count " << int{c.count};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Verdict,
    ::testing::Values(VerdictCase{0, ReadStatus::kEnd, 0, RecordFileVerdict::kSizeMismatch},
                      VerdictCase{1, ReadStatus::kByte, 0, RecordFileVerdict::kNoData},
                      VerdictCase{163, ReadStatus::kByte, 0, RecordFileVerdict::kSizeMismatch},
                      VerdictCase{163, ReadStatus::kByte, 1, RecordFileVerdict::kAccepted},
                      VerdictCase{324, ReadStatus::kByte, 2, RecordFileVerdict::kSizeMismatch},
                      VerdictCase{325, ReadStatus::kByte, 2, RecordFileVerdict::kAccepted},
                      VerdictCase{41311, ReadStatus::kByte, 255, RecordFileVerdict::kAccepted},
                      // 4 GiB + 163 would pass for 163 if the size were kept in 32 bits.
                      VerdictCase{(std::uint64_t{1} << 32) + 163, ReadStatus::kByte, 1,
                                  RecordFileVerdict::kSizeMismatch},
                      // The directory told of bytes that the read did not bring.
                      VerdictCase{163, ReadStatus::kEnd, 0, RecordFileVerdict::kUnreadable},
                      VerdictCase{1, ReadStatus::kError, 0, RecordFileVerdict::kUnreadable}));

}  // namespace
}  // namespace kv::widen
