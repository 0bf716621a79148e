// The name of a case of a parameterised test: its `what`, with every byte that a test name cannot
// hold turned into '_', so that a failure and --gtest_filter name the case, not its number.
#ifndef KELVO_TESTS_SUPPORT_CASE_NAME_H_
#define KELVO_TESTS_SUPPORT_CASE_NAME_H_

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace kv::test_kit {

struct CaseName {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    std::string name = info.param.what;
    for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
  }
};

}  // namespace kv::test_kit

#endif  // KELVO_TESTS_SUPPORT_CASE_NAME_H_
