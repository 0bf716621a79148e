// A host whose writes follow a script, under the host-independent files of platform/files.cc,
// for the tests of what those files do with short, retried and failed writes.
#ifndef KELVO_TESTS_HOST_SCRIPTED_HOST_H_
#define KELVO_TESTS_HOST_SCRIPTED_HOST_H_

#include <cstddef>
#include <functional>
#include <string>

namespace kv::test_host {

struct ScriptedWrites {
  // The most bytes that one write takes.
  std::size_t most_per_write = 1;
  // Every other write takes nothing and is to be tried again, as after an interrupted wait.
  bool every_other_retried = false;
  // Writes that succeed before every later one fails; unlimited when 0.
  std::size_t writes_before_failure = 0;
  // Called as a write waits for room, before it takes any bytes: where a keyboard break comes.
  std::function<void(std::size_t write_number)> on_wait;

  std::size_t writes = 0;  // write calls so far
  std::string written;     // every byte taken, in order
};

// Reset before each test.
ScriptedWrites& scripted_writes();

}  // namespace kv::test_host

#endif  // KELVO_TESTS_HOST_SCRIPTED_HOST_H_
