// The platform's own probe answers every feature the lane choices ask about as the compiler's
// probe (GCC's __builtin_cpu_supports, which also asks the system about its registers) does.
#include "engine/platform/processor_features.h"

#include <gtest/gtest.h>

#include <string>

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

#if defined(__x86_64__) && defined(__GNUC__)
// The compiler's probe exists only for x86 with GNU-style compilers, so on other platforms no test
// is built here.
struct FeatureCase {
  std::string name;
  ProcessorFeature feature;
  // A function for each case, because __builtin_cpu_supports takes only a string literal and
  // cannot be given the name from a field.
  bool (*compilers)();
};

class ProcessorFeatures : public ::testing::TestWithParam<FeatureCase> {};

TEST_P(ProcessorFeatures, AnswerAsTheCompilersProbe) {
  // Only agreement is asked for. A processor without the feature passes too, as long as both
  // probes say no.
  EXPECT_EQ(ProcessorSupports(GetParam().feature), GetParam().compilers());
}

// The lambdas capture nothing, so they convert to the plain function pointer. The names become
// part of the test names and may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, ProcessorFeatures,
    ::testing::Values(FeatureCase{"Avx", ProcessorFeature::kAvx,
                                  [] { return __builtin_cpu_supports("avx") != 0; }},
                      FeatureCase{"Avx2", ProcessorFeature::kAvx2,
                                  [] { return __builtin_cpu_supports("avx2") != 0; }},
                      FeatureCase{"Avx512F", ProcessorFeature::kAvx512F,
                                  [] { return __builtin_cpu_supports("avx512f") != 0; }},
                      FeatureCase{"Avx512Vl", ProcessorFeature::kAvx512Vl,
                                  [] { return __builtin_cpu_supports("avx512vl") != 0; }},
                      FeatureCase{"Avx512Dq", ProcessorFeature::kAvx512Dq,
                                  [] { return __builtin_cpu_supports("avx512dq") != 0; }},
                      FeatureCase{"Avx512Bw", ProcessorFeature::kAvx512Bw,
                                  [] { return __builtin_cpu_supports("avx512bw") != 0; }}),
    [](const auto& info) { return info.param.name; });
#endif

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
