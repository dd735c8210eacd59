// HELP: the topic table agrees with itself and with the catalogue, and the browser walks
// topics, related topics and BACK as typed, ending at once when the keyboard runs dry.
#include "engine/core/help_topics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/core/message_catalogue.h"
#include "tests/core/catalogue_context.h"

namespace lumavert {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::GuidanceOf;
using testing::SpeakingContext;
using testing::SpeakMode;

// Builds the set and checks it in one pass: insert() reports false in `.second` for a keyword
// already present, so a duplicate fails whichever test calls this, naming the keyword. The failure
// is not fatal, and the set is still returned.
std::set<std::string> Keywords() {
  std::set<std::string> keywords;
  for (const HelpTopic& topic : HelpTopics()) {
    EXPECT_TRUE(keywords.insert(std::string(topic.keyword)).second) << topic.keyword;
  }
  return keywords;
}

TEST(HelpTopicsTest, EveryTopicShowsOnlyGuidanceTexts) {
  // The size counts distinct keywords, so adding or removing a topic means changing this number
  // too.
  EXPECT_EQ(Keywords().size(), 91u);
  for (const HelpTopic& topic : HelpTopics()) {
    ASSERT_FALSE(topic.messages.empty()) << topic.keyword;
    for (int id : topic.messages) {
      const MessageEntry* entry = FindMessage(id);
      // Fatal, because the loop below reads through `entry`.
      ASSERT_NE(entry, nullptr) << topic.keyword << " " << id;
      for (const MessageStep& step : entry->steps) {
        EXPECT_EQ(step.action, MessageAction::kGuidance) << topic.keyword << " " << id;
      }
    }
  }
}

// The four capitals of every "(XXXX)" in `text`.
std::vector<std::string> ParenthesisedKeywords(const std::string& text) {
  std::vector<std::string> found;
  for (std::size_t at = text.find('('); at != std::string::npos; at = text.find('(', at + 1)) {
    // The closing parenthesis must stand five places after the opening one. In "Shift (SHFT)" they
    // are at 6 and 11. The size test comes first, so a "(" near the end of the text is never read
    // past.
    if (at + 5 >= text.size() || text[at + 5] != ')') continue;
    const std::string word = text.substr(at + 1, 4);
    if (std::all_of(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
      found.push_back(word);
    }
  }
  return found;
}

TEST(HelpTopicsTest, EveryNamedKeywordLeadsToATopic) {
  const std::set<std::string> keywords = Keywords();
  for (const HelpListEntry& entry : HelpTopicList()) {
    EXPECT_TRUE(keywords.contains(std::string(entry.keyword))) << entry.name;
  }
  for (const HelpTopic& topic : HelpTopics()) {
    for (std::string_view record : topic.related) {
      const std::string text(record);
      // The 5 is the indent put before a record when it is shown, so a record may hold at most 70
      // characters of its own.
      EXPECT_LE(text.size() + 5, 75u) << text;
      for (const std::string& named : ParenthesisedKeywords(text)) {
        EXPECT_TRUE(keywords.contains(named)) << topic.keyword << ": " << text;
      }
    }
  }
}

// Keys typed in one HELP call and the guidance messages they must bring up, in order.
struct BrowseCase {
  std::string name;
  std::string keys;
  std::vector<int> shown;
};

std::string Guidance(const std::vector<int>& ids) {
  std::string text;
  for (int id : ids) text += GuidanceOf({id});
  return text;
}

// The order matters: BackThroughAFullHistory pairs these keywords by position with its message
// numbers, GAUS with 852 up to READ with 1100.
std::vector<std::string> TenTopics() {
  return {"GAUS", "GNGB", "LAGB", "HEGB", "LSDB", "MESH", "SABR", "ZABR", "PLRZ", "READ"};
}

BrowseCase BackThroughAFullHistory() {
  const std::vector<int> ids = {852, 854, 856, 858, 860, 240, 250, 255, 280, 1100};
  // `shown` starts with the ten topics as typed; the loop at the end appends the nine reached by
  // BACK, 1100's predecessor 280 first and 852 last, making nineteen texts.
  BrowseCase c{"BackThroughAFullHistory", "", ids};
  for (const std::string& keyword : TenTopics()) c.keys += keyword + "\n";
  for (int i = 0; i < 10; ++i) c.keys += "BACK\n";
  c.keys += "\n";  // at the list: leave
  // Each BACK goes one topic further back; the tenth finds none and returns to the list.
  for (int i = 8; i >= 0; --i) c.shown.push_back(ids[static_cast<std::size_t>(i)]);
  return c;
}

class HelpBrowseTest : public ::testing::TestWithParam<BrowseCase> {};

TEST_P(HelpBrowseTest, ShowsTheTopicsInTheOrderAsked) {
  const BrowseCase& c = GetParam();
  SpeakingContext t(SpeakMode::kZoom, c.keys);
  EXPECT_EQ(ProvideGuidance(t.context), 1);
  EXPECT_EQ(t.terminal.Guidance(), Guidance(c.shown));
  // Guards the key scripts themselves: a browser that left too early would show the right texts
  // and still leave keys behind.
  EXPECT_FALSE(t.terminal.console.TryReadKeyboard().has_value()) << "every key was read";
  EXPECT_TRUE(t.log.records.empty());
}

// After a topic, one empty line returns to the list and a second leaves it, hence the "\n\n\n"
// endings. In the BACK case the first BACK shows 850 again, while the second finds nothing earlier
// and shows no text, so one empty line is enough to leave. OVERVIEW is read as OVER and then meets
// the end of the input.
INSTANTIATE_TEST_SUITE_P(
    Cases, HelpBrowseTest,
    ::testing::Values(
        BrowseCase{"EndOfInputLeavesAtOnce", "", {}}, BrowseCase{"EnterAtTheListLeaves", "\n", {}},
        BrowseCase{"TopicRelatedTopicAndBackTwice", "beam\nMESH\nBACK\nBACK\n\n", {850, 240, 850}},
        BrowseCase{"UnknownKeywordReturnsToTheList", "ABCD\nLOPS\n\n\n", {975, 986}},
        BrowseCase{"TwoTextsInTheirOrder", "TRPZ\nRGME\n\n\n", {160, 161, 540, 560}},
        BrowseCase{"RefusedCharacterIsAskedAgain", "B?AM\n\nBEAM\n\n\n", {850}},
        BrowseCase{"OnlyTheFirstFourCharactersCount", "OVERVIEW\n", {210, 222}},
        BackThroughAFullHistory()),
    [](const auto& info) { return info.param.name; });

TEST(HelpTest, RelatedTopicsFollowTheGuidanceInTheDialogueWindow) {
  SpeakingContext t(SpeakMode::kInteractive, "CSYS\n\n\n");
  EXPECT_EQ(ProvideGuidance(t.context), 1);
  const std::string rule = "     " + std::string(68, '_') + "\n";
  // Only this block is searched for, rules included, so other dialogue around it does not matter.
  EXPECT_NE(t.terminal.Dialogue().find(
                rule +
                "     Other relevant topic(s) on which information is currently available:\n"
                "     Shift (SHFT), Rotate (RTAT), Tilt (TILT)\n" +
                rule),
            std::string::npos)
      << t.terminal.Dialogue();
}

// Both calls share one context. The first shows BEAM (850) and leaves on two empty lines; the
// second shows MESH (240), and its BACK reaches the BEAM topic of the first call.
TEST(HelpTest, HistoryLastsAcrossCalls) {
  SpeakingContext t(SpeakMode::kZoom, "BEAM\n\n\nMESH\nBACK\n\n\n");
  ProvideGuidance(t.context);
  ProvideGuidance(t.context);
  EXPECT_EQ(t.terminal.Guidance(), Guidance({850, 240, 850}));
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert
