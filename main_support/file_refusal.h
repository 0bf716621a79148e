// How a program's main gives up on a file it cannot use. For the mains alone: this reaches
// standard output and the end of the process, in the host, which no core links
// (main_support/CMakeLists.txt), so a core that included it and called it would not link.
#ifndef KELVO_MAIN_SUPPORT_FILE_REFUSAL_H_
#define KELVO_MAIN_SUPPORT_FILE_REFUSAL_H_

#include <string_view>

#include "platform/exit_status.h"
#include "platform/file_name.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "puzzle/name_messages.h"

namespace kv {

// The end of a run that cannot go on: the message of `opening` about `name` on standard output,
// then exit status 255. Files still open are closed by the host.
[[noreturn]] inline void exit_with_message(std::string_view opening, const FileName& name,
                                           MessageEnd end = MessageEnd::kLineEnd) {
  write_name_message(platform::standard_output(), opening, name, end);
  platform::exit_process(kExitFailure);
}

}  // namespace kv

#endif  // KELVO_MAIN_SUPPORT_FILE_REFUSAL_H_
