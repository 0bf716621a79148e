// kv_widen: copies a record file into a widened file of 222-byte records.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/command_line.h"
#include "platform/exit_status.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "widen/widen.h"

namespace {

// A refusal ends with status 0: standard output tells the user why.
constexpr int kExitRefusal = 0;

// The error exit: the message line and the usage line, then the end of the program. Files still
// open are closed by the host.
[[noreturn]] void refuse(std::string_view message, std::string_view tail = {},
                         int status = kExitRefusal) {
  kv::widen::write_refusal(kv::platform::standard_output(), message, tail);
  kv::platform::exit_process(status);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kv;
  using namespace kv::widen;
  platform::start();

  // 1. The names: READFILE, and WRITEFILE or its default.
  std::array<FileName, 2> names;
  take_names(platform::command_tail(argc, argv), names);
  const FileName& record_name = names[0];
  const FileName widened_name = name_or_default(names[1], kDefaultWidenedName);

  // 2. Name test: no READFILE, the same name twice, or two names for one file (the widened file
  //    would be created over the record file while it is read).
  if (names_clash(record_name, widened_name) ||
      platform::names_same_file(record_name, widened_name)) {
    refuse(kNameError);
  }

  // 3. Existence test: READFILE must be a regular file; its size is kept for the size test.
  const std::optional<std::uint64_t> size = platform::regular_file_size(record_name);
  if (!size) refuse(record_name.view(), kNotFound);

  // 4. Open the record file and read its count byte.
  platform::InputFile record_file;
  if (!record_file.open(record_name)) refuse(kOpenError);
  std::uint8_t count = 0;
  const ReadStatus count_status = record_file.read(count);

  // 5. Size test, then zero-count test.
  switch (judge_record_file(*size, count_status, count)) {
    case RecordFileVerdict::kAccepted:
      break;
    case RecordFileVerdict::kSizeMismatch:
      refuse(kFormatError);
    case RecordFileVerdict::kNoData:
      record_file.close();
      refuse(kNoDataError);
    case RecordFileVerdict::kUnreadable:
      refuse(kReadError, {}, kExitFailure);
  }

  // 6. Only now, with every test passed, create WRITEFILE and copy the records into it.
  platform::OutputFile widened_file;
  if (!widened_file.create(widened_name)) refuse(kWriteError, {}, kExitFailure);
  const WidenOutcome outcome = widen_records(record_file, count, widened_file);

  // 7. Close the widened file, then the record file. A successful run prints nothing.
  const bool written = widened_file.close() && outcome != WidenOutcome::kWriteFailed;
  record_file.close();
  if (outcome == WidenOutcome::kReadFailed) refuse(kReadError, {}, kExitFailure);
  if (!written) refuse(kWriteError, {}, kExitFailure);
  platform::exit_process(kExitSuccess);
}
