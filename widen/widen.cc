#include "widen/widen.h"

#include <algorithm>
#include <array>

namespace kv::widen {

bool names_clash(const FileName& record_name, const FileName& widened_name) {
  return record_name.empty() || record_name == widened_name;
}

RecordFileVerdict judge_record_file(std::uint64_t size, ReadStatus count_status,
                                    std::uint8_t count) {
  if (size == 0) return RecordFileVerdict::kSizeMismatch;
  // The directory promised bytes that did not come: the file shrank, or the device failed.
  if (count_status != ReadStatus::kByte) return RecordFileVerdict::kUnreadable;
  if (size != 1 + std::uint64_t{kRecordBytes} * count) return RecordFileVerdict::kSizeMismatch;
  if (count == 0) return RecordFileVerdict::kNoData;
  return RecordFileVerdict::kAccepted;
}

WidenOutcome widen_records(Input& records, std::uint8_t count, Output& widened_file) {
  static constexpr std::array<std::uint8_t, kPaddingBytes> kPadding{};
  const std::uint8_t kept = std::min(count, kRecordLimit);
  // The count goes out before the records, so after a failure it can be higher than the number of
  // whole records behind it.
  if (!widened_file.write_byte(kept)) return WidenOutcome::kWriteFailed;
  for (std::uint8_t k = 0; k < kept; ++k) {
    // Each byte goes out as soon as it is read: no record is held in memory.
    for (std::size_t i = 0; i < kRecordBytes; ++i) {
      std::uint8_t byte;
      if (records.read(byte) != ReadStatus::kByte) return WidenOutcome::kReadFailed;
      if (!widened_file.write_byte(byte)) return WidenOutcome::kWriteFailed;
    }
    if (!widened_file.write(kPadding)) return WidenOutcome::kWriteFailed;
  }
  return WidenOutcome::kWidened;
}

bool write_refusal(Output& out, std::string_view message, std::string_view tail) {
  const std::string_view first = message.substr(0, kMaxMessageBytes);
  // `first` has at most kMaxMessageBytes bytes, so the subtraction cannot wrap. A 65-byte name
  // leaves 7 bytes, and " not found !" becomes " not fo".
  const std::string_view second = tail.substr(0, kMaxMessageBytes - first.size());
  return out.write(first) && out.write_line(second) && out.write_line(kUsageLine);
}

}  // namespace kv::widen
