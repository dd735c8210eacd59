// RapidCheck properties as GoogleTest cases.
//
// A property draws its scenes, command files or edit sequences itself and shrinks a failure to
// its smallest case. Under ctest (and CI) every property runs a small, fixed number of cases from
// a fixed seed, so that the same tree checks the same cases on every run; `make explore` sets
// LUMAVERT_EXPLORE=N, and then each property draws N cases from a fresh seed, which it prints, so
// that a failure can be run again with RC_PARAMS="seed=S".
//
// Test suites that hold properties end in "Properties": `make explore` picks them by that name.
// A property logs the drawn case in the form a user would write it (a command file, a sequence
// of edits) with RC_LOG(), so that its shrunk counterexample reads as a table row to be.
#pragma once

#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <utility>

namespace lumavert::test {

// The number of cases a `make explore` run asks of every property, or 0 outside one.
inline int ExploreCases() {
  const char* value = std::getenv("LUMAVERT_EXPLORE");
  if (value == nullptr || *value == '\0') return 0;
  const long cases = std::strtol(value, nullptr, 10);
  return cases > 0 ? static_cast<int>(cases) : 0;
}

// The parameters a property runs with: `ciCases` cases from a seed fixed by the case's name
// (RC_PARAMS may still set one), or, under `make explore`, that many cases from a fresh seed.
inline rc::detail::TestParams PropertyParams(int ciCases, const std::string& caseName) {
  rc::detail::TestParams params = rc::detail::configuration().testParams;
  const char* rcParams = std::getenv("RC_PARAMS");
  const bool seedGiven =
      rcParams != nullptr && std::string(rcParams).find("seed=") != std::string::npos;
  if (const int explore = ExploreCases(); explore > 0) {
    params.maxSuccess = explore;
    if (!seedGiven)
      params.seed = (std::uint64_t{std::random_device{}()} << 32) ^ std::random_device{}();
  } else {
    params.maxSuccess = ciCases;
    if (!seedGiven) params.seed = std::hash<std::string>{}(caseName) | 1u;
  }
  return params;
}

// Runs `testable` (a callable whose arguments RapidCheck draws) as the current GoogleTest case.
template <typename Testable>
void CheckProperty(int ciCases, Testable&& testable) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string caseName = std::string(info->test_suite_name()) + "." + info->name();
  const rc::detail::TestParams params = PropertyParams(ciCases, caseName);
  rc::detail::TestMetadata metadata;
  metadata.id = caseName;
  metadata.description = info->name();
  const auto result = rc::detail::checkTestable(std::forward<Testable>(testable), metadata, params);
  std::ostringstream message;
  rc::detail::printResultMessage(result, message);
  if (ExploreCases() > 0) {
    std::cout << caseName << ": " << params.maxSuccess << " cases from seed " << params.seed
              << " (RC_PARAMS=\"seed=" << params.seed << "\" draws them again)\n";
  }
  if (!result.template is<rc::detail::SuccessResult>()) {
    FAIL() << caseName << " (seed " << params.seed << "):\n" << message.str();
  }
}

}  // namespace lumavert::test
