// kv_widen's work: a record file in, its widened copy out.
//
// Record file:  count byte N (0 to 255), then N records of 162 bytes.
// Widened file: count byte M = min(N, 140), then M records of 222 bytes: the 162 bytes of the
//               record unchanged, then 60 zero bytes. Records past the 140th are never read.
//
// Before anything is written the record file goes through four tests, in this order: the names,
// its existence as a regular file, its size against its count byte, and a count of zero. A
// refusal is a message line and the usage line on standard output.
#ifndef KELVO_WIDEN_WIDEN_H_
#define KELVO_WIDEN_WIDEN_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/file_name.h"
#include "platform/stream.h"

namespace kv::widen {

inline constexpr std::size_t kRecordBytes = 162;
inline constexpr std::size_t kPaddingBytes = 60;  // zero bytes behind each widened record
inline constexpr std::uint8_t kRecordLimit = 140;

// kv_widen writes this widened file when no WRITEFILE is given.
inline constexpr std::string_view kDefaultWidenedName = "kv_widen.tmp";
inline constexpr std::string_view kUsageLine = "Usage : kv_widen READFILE [WRITEFILE]";
// A message line holds at most this many bytes before its line end; a longer one is cut.
inline constexpr std::size_t kMaxMessageBytes = 72;

inline constexpr std::string_view kNameError = "File name error !";
inline constexpr std::string_view kNotFound = " not found !";  // behind the record file's name
inline constexpr std::string_view kFormatError = "File format error !";
inline constexpr std::string_view kNoDataError = "No data error !";
inline constexpr std::string_view kOpenError = "File open error !";
inline constexpr std::string_view kReadError = "File read error !";
inline constexpr std::string_view kWriteError = "File write error !";

// The name test by the names alone: true when the record file has no name or both names are
// the same bytes. (Two names that lead to one file are the host's to tell.)
bool names_clash(const FileName& record_name, const FileName& widened_name);

enum class RecordFileVerdict : std::uint8_t {
  kAccepted,      // the size fits the count, and there is at least one record
  kSizeMismatch,  // the size is not 1 + 162 x count
  kNoData,        // a count of 0 in a file of exactly 1 byte
  kUnreadable,    // the count byte of a file that is not empty could not be read
};

// The size test, then the zero-count test. `size` is the file's size as the directory reports
// it; `count_status` and `count` are the outcome of reading its first byte. An empty file has no
// count byte to read, and no count fits a size of 0, so it fails the size test.
RecordFileVerdict judge_record_file(std::uint64_t size, ReadStatus count_status,
                                    std::uint8_t count);

enum class WidenOutcome : std::uint8_t {
  kWidened,      // every record was copied and padded
  kReadFailed,   // the record file ended or failed before its last record to be copied
  kWriteFailed,  // a write to the widened file failed; nothing more was written
};

// Writes the widened file for a record file whose count byte `count` has been read already:
// the count lowered to the record limit, then each record as it is read, followed by its zero
// bytes. Reads exactly min(count, 140) records of `records` and stops at the first failure.
WidenOutcome widen_records(Input& records, std::uint8_t count, Output& widened_file);

// A refusal on `out`: `message` and then `tail`, cut together to 72 bytes, as one line, then the
// usage line. False when a write failed.
bool write_refusal(Output& out, std::string_view message, std::string_view tail = {});

}  // namespace kv::widen

#endif  // KELVO_WIDEN_WIDEN_H_
