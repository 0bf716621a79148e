// The byte streams that the programs' cores read and write. A core never learns whether its bytes
// come from a file, a pipe or a test's memory.
#ifndef KELVO_PLATFORM_STREAM_H_
#define KELVO_PLATFORM_STREAM_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace kv {

// Every line that the programs write ends in CR LF, on every host: users' files and scripts
// expect it so.
inline constexpr std::uint8_t kCarriageReturn = 0x0D;
inline constexpr std::uint8_t kLineFeed = 0x0A;
inline constexpr std::array<std::uint8_t, 2> kLineEnd = {kCarriageReturn, kLineFeed};

enum class ReadStatus : std::uint8_t {
  kByte,   // a byte was read
  kEnd,    // the input has no further byte
  kError,  // the input failed (a device error, a file that shrank under the reader)
};

// A buffered input read from the front, one byte at a time. Once it has reported its end or an
// error it stays there: no byte is ever read after a short read.
class Input {
 public:
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // Looks at the next byte without taking it.
  ReadStatus peek(std::uint8_t& byte) {
    if (next_ == window_.size() && !fill()) return status_;
    byte = window_[next_];
    return ReadStatus::kByte;
  }
  // Takes the next byte.
  ReadStatus read(std::uint8_t& byte) {
    const ReadStatus status = peek(byte);
    if (status == ReadStatus::kByte) ++next_;
    return status;
  }
  // Whether another byte can be read; false at the end and after an error.
  bool has_more() {
    std::uint8_t ignored;
    return peek(ignored) == ReadStatus::kByte;
  }
  // Fills `bytes` whole; kByte only when every byte was read.
  ReadStatus read(std::span<std::uint8_t> bytes) {
    // Most reads lie inside the bytes at hand: one copy. The others go byte by byte.
    if (bytes.size() <= window_.size() - next_) {
      std::copy_n(window_.begin() + next_, bytes.size(), bytes.begin());
      next_ += bytes.size();
      return ReadStatus::kByte;
    }
    for (std::uint8_t& byte : bytes) {
      const ReadStatus status = read(byte);
      if (status != ReadStatus::kByte) return status;
    }
    return ReadStatus::kByte;
  }
  // kEnd or kError once the input has stopped, kByte before.
  ReadStatus status() const { return status_; }
  // How many bytes can be read before the input must ask its source for more, and may wait.
  std::size_t bytes_at_hand() const { return window_.size() - next_; }

 protected:
  Input() = default;
  ~Input() = default;

  // Hands the next bytes of the input to `window`; called only when the previous ones are used
  // up. Gives kByte with a non-empty window, or the reason why there is none.
  virtual ReadStatus refill(std::span<const std::uint8_t>& window) = 0;

 private:
  bool fill() {
    if (status_ != ReadStatus::kByte) return false;
    std::span<const std::uint8_t> fresh;
    status_ = refill(fresh);
    if (status_ != ReadStatus::kByte || fresh.empty()) {
      if (status_ == ReadStatus::kByte) status_ = ReadStatus::kEnd;
      window_ = {};
      next_ = 0;
      return false;
    }
    window_ = fresh;
    next_ = 0;
    return true;
  }

  std::span<const std::uint8_t> window_;
  std::size_t next_ = 0;
  ReadStatus status_ = ReadStatus::kByte;
};

// An output that takes bytes in order. Once a write has failed, every later write fails too and
// writes nothing.
class Output {
 public:
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // Hands the bytes on; false when they were not all written.
  virtual bool write(std::span<const std::uint8_t> bytes) = 0;

  bool write(std::string_view text) {
    return write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  }
  bool write_byte(std::uint8_t byte) { return write(std::span(&byte, 1)); }
  // Writes `text` and a line end.
  bool write_line(std::string_view text) { return write(text) && write(kLineEnd); }

  // Room for `size` bytes in the output's own buffer, to be filled in place and handed on by
  // commit(size): a writer that can build its bytes there saves copying them. Empty when the
  // output has no such room at hand; the bytes then go by write(). Nothing may wait on the host
  // between room() and commit(), since a keyboard break writes out only what was handed on.
  virtual std::span<std::uint8_t> room(std::size_t size) {
    static_cast<void>(size);
    return {};
  }
  // Hands on the first `size` bytes of the room given last; false when they were not all written.
  virtual bool commit(std::size_t size) {
    static_cast<void>(size);
    return false;
  }

 protected:
  Output() = default;
  ~Output() = default;
};

}  // namespace kv

#endif  // KELVO_PLATFORM_STREAM_H_
