// The host calls of platform/host.h for the scripted host of scripted_host.h: writes go to memory
// as the script says; nothing else is used by the tests, and opens nothing.
#include "tests/host/scripted_host.h"

#include <algorithm>

#include "platform/host.h"

namespace kv::test_host {

ScriptedWrites& scripted_writes() {
  static ScriptedWrites writes;
  return writes;
}

}  // namespace kv::test_host

namespace kv::platform::host {

std::intptr_t standard_output_handle() { return 1; }
bool standard_output_is_character_device() { return false; }
FileHandle open_for_reading(const FileName&) { return FileHandle(); }
FileHandle create_for_writing(const FileName&) { return FileHandle(); }
bool close(std::intptr_t) { return true; }

ReadStatus read_some(std::intptr_t, std::span<std::uint8_t>, std::size_t& got) {
  got = 0;
  return ReadStatus::kEnd;
}

std::ptrdiff_t write_some(std::intptr_t, std::span<const std::uint8_t> bytes, Wait wait) {
  test_host::ScriptedWrites& script = test_host::scripted_writes();
  const std::size_t number = ++script.writes;
  if (wait == Wait::kMayWait && script.on_wait) script.on_wait(number);
  if (script.writes_before_failure != 0 && number > script.writes_before_failure) return -1;
  if (script.every_other_retried && number % 2 == 1) return 0;
  const std::size_t taken = std::min(bytes.size(), script.most_per_write);
  script.written.append(reinterpret_cast<const char*>(bytes.data()), taken);
  return static_cast<std::ptrdiff_t>(taken);
}

FileHandle create_beside(const FileName&, TemporaryName&) { return FileHandle(); }
bool sync(std::intptr_t) { return true; }
bool replace_file(const TemporaryName&, const FileName&) { return false; }
void remove_file(const TemporaryName&) {}

}  // namespace kv::platform::host
