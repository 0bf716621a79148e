// Runs a fuzz target over the files named on its command line, every file of a named directory
// included, without libFuzzer. So every compiler builds the targets, and the test suite keeps the
// corpus, and every input a fuzz run ever found at fault, as regression inputs.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

bool replay(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  const std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::filesystem::path> inputs;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path named(argv[i]);
    if (std::filesystem::is_directory(named)) {
      for (const auto& entry : std::filesystem::directory_iterator(named)) {
        if (entry.is_regular_file()) inputs.push_back(entry.path());
      }
    } else {
      inputs.push_back(named);
    }
  }
  std::sort(inputs.begin(), inputs.end());
  std::size_t failed = 0;
  for (const auto& input : inputs) {
    if (!replay(input)) {
      std::printf("cannot read %s\n", input.string().c_str());
      ++failed;
    }
  }
  // An input that breaks an invariant has aborted the run before this line.
  std::printf("%zu passed, %zu failed\n", inputs.size() - failed, failed);
  return inputs.empty() || failed > 0 ? 1 : 0;
}
