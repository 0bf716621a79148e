// What kv_convert prints: its usage line, and one line about a file it cannot use, in the words
// that kv_show and kv_make use for the same failures.
#ifndef KELVO_CONVERT_MESSAGES_H_
#define KELVO_CONVERT_MESSAGES_H_

#include <string_view>

#include "convert/document.h"
#include "platform/command_line.h"
#include "platform/file_name.h"
#include "platform/stream.h"

namespace kv::convert {

inline constexpr std::string_view kUsage = "Usage: kv_convert FROM TO [SIZE]";
inline constexpr std::string_view kUnknownKind = "Unknown kind of file ";
inline constexpr std::string_view kColoursIn = "Colours in ";
inline constexpr std::string_view kNoPictureIn = "No picture in ";
inline constexpr std::string_view kNoAnswerIn = "No answer in ";
// The message about FROM that failed to read as `result` says: too large, colours, or can't read,
// naming the first wrong line, and the character where reading stopped, when the result names
// them. A picture too large names its size in pixels and a SIZE that scales it, or the pixel limit
// when it is beyond even that. False when the write failed.
bool write_read_failure(Output& out, const ReadResult& result, const FileName& name);

}  // namespace kv::convert

#endif  // KELVO_CONVERT_MESSAGES_H_
