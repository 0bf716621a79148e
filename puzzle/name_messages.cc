#include "puzzle/name_messages.h"

namespace kv {

bool write_name_message(Output& out, std::string_view opening, const FileName& name,
                        MessageEnd end) {
  return out.write(opening) && out.write("\"") && out.write(name.view()) && out.write("\".") &&
         (end == MessageEnd::kNoLineEnd || out.write(kLineEnd));
}

}  // namespace kv
