// ReplacingFile of platform/files.h on the host it is built for (the Windows build runs this
// under Wine): a file replaced only whole, and left as it was when the new one is discarded, is
// broken off, or may not replace it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/files.h"

namespace kv::platform {
namespace {

namespace fs = std::filesystem;

// A folder of its own for each test, in the folder the test runs in: a file name holds at most
// FileName::kMaxBytes bytes, too few for a whole temporary path.
class ReplacingFiles : public testing::Test {
 protected:
  void SetUp() override {
    folder_ =
        std::string("replacing_") + testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(folder_);
    fs::create_directory(folder_);
  }
  void TearDown() override {
    if (fs::exists(name("old"))) fs::permissions(name("old"), fs::perms::owner_all);
    fs::remove_all(folder_);
  }

  std::string name(const std::string& leaf) const { return folder_ + "/" + leaf; }

  static void put(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The names in the folder: a temporary file left behind shows here.
  std::string listing() const {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    std::string listed;
    for (const std::string& leaf : names) listed += leaf + ' ';
    return listed;
  }

  static bool write(ReplacingFile& file, const std::string& bytes) {
    return file.write(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  }

  std::string folder_;
};

TEST_F(ReplacingFiles, ReplacesAFileOnlyOnceItIsWhole) {
  put(name("old"), "the old contents\n");
  // More than one buffer's worth, so that bytes reach the new file before it replaces the old.
  const std::string bytes(kBufferBytes + 12345, 'n');
  ReplacingFile file;
  ASSERT_TRUE(file.create(FileName(name("old"))));
  ASSERT_TRUE(write(file, bytes));
  EXPECT_EQ(contents(name("old")), "the old contents\n");
  ASSERT_TRUE(file.replace());
  EXPECT_TRUE(contents(name("old")) == bytes);
  EXPECT_EQ(listing(), "old ");
}

TEST_F(ReplacingFiles, MakesAFileThatWasNotThere) {
  ReplacingFile file;
  ASSERT_TRUE(file.create(FileName(name("new"))));
  ASSERT_TRUE(write(file, "new\n"));
  ASSERT_TRUE(file.replace());
  EXPECT_EQ(contents(name("new")), "new\n");
  EXPECT_EQ(listing(), "new ");
}

TEST_F(ReplacingFiles, LeavesTheFileAsItWasWhenTheNewOneIsNotPutInPlace) {
  put(name("old"), "the old contents\n");
  {
    ReplacingFile discarded;
    ASSERT_TRUE(discarded.create(FileName(name("old"))));
    ASSERT_TRUE(write(discarded, std::string(kBufferBytes + 1, 'n')));
    discarded.discard();
    ReplacingFile abandoned;  // as when the program ends early: the destructor removes it
    ASSERT_TRUE(abandoned.create(FileName(name("old"))));
    ASSERT_TRUE(write(abandoned, std::string(kBufferBytes + 1, 'n')));
  }
  EXPECT_EQ(contents(name("old")), "the old contents\n");
  EXPECT_EQ(listing(), "old ");
}

TEST_F(ReplacingFiles, RefusesWhatItMayNotReplace) {
  fs::create_directory(name("folder"));
  ReplacingFile file;
  EXPECT_FALSE(file.create(FileName(name("folder"))));
  EXPECT_FALSE(file.create(FileName(name("no such folder/new"))));
  EXPECT_EQ(listing(), "folder ");

  put(name("old"), "the old contents\n");
  fs::permissions(name("old"),
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // Windows refuses it by its attribute whoever asks (though Wine lets root write it); POSIX as
  // the user may write it, and root may.
#ifndef _WIN32
  if (std::ofstream(name("old"), std::ios::app)) {
    GTEST_SKIP() << "this user may write a read-only file (root)";
  }
#endif
  EXPECT_FALSE(file.create(FileName(name("old"))));
  EXPECT_EQ(contents(name("old")), "the old contents\n");
  EXPECT_EQ(listing(), "folder old ");
}

}  // namespace
}  // namespace kv::platform
