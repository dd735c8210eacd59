/*
 * Sends command ids down short chains of targets and checks who runs them and which enabled state
 * comes back. The targets of a test append their name and the id to one shared list, so the list
 * shows both who ran a command and that nobody else did. Running a command and asking for its
 * state are separate passes over the chain, and they may be settled by different targets.
 */
#include "frontend/framework/core/command_routing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

class Target : public CCmdTarget {
 public:
  // The handlers keep `this` and a reference to the list, so the list must outlive the target.
  Target(std::string name, std::vector<std::string>& calls) : name_(std::move(name)) {
    OnCommand(100, [this, &calls] { calls.push_back(name_ + ":100"); });
    OnCommandRange(200, 209,
                   [this, &calls](int id) { calls.push_back(name_ + ":" + std::to_string(id)); });
  }
  void HandleUpdate(int id, bool enabled) {
    OnUpdateCommand(id, [enabled](CCmdUI& ui) { ui.Enable(enabled); });
  }
  // The empty handler matters only by being registered.
  void HandleOnly(int id) {
    OnCommand(id, [] {});
  }

 private:
  std::string name_;
};

TEST(CommandRouting, TheFirstTargetOnTheChainThatHandlesTheCommandRunsIt) {
  std::vector<std::string> calls;
  Target view("view", calls);
  Target document("document", calls);
  EXPECT_TRUE(RouteCommand({&view, &document}, 100));
  // A null entry is passed over, so a chain may be built without a view.
  EXPECT_TRUE(RouteCommand({nullptr, &document}, 205));
  EXPECT_FALSE(RouteCommand({&view, &document}, 300));
  EXPECT_EQ(calls, (std::vector<std::string>{"view:100", "document:205"}));
}

TEST(CommandRouting, UpdateStateComesFromTheFirstUpdateHandler) {
  std::vector<std::string> calls;
  Target view("view", calls);
  Target frame("frame", calls);
  frame.HandleUpdate(100, false);
  // The view handles 100 but has no update handler: the frame's update handler decides.
  EXPECT_FALSE(RouteUpdate({&view, &frame}, 100).enabled);
  view.HandleUpdate(100, true);
  EXPECT_TRUE(RouteUpdate({&view, &frame}, 100).enabled);
}

TEST(CommandRouting, ACommandWithoutUpdateHandlerIsEnabledOnlyWhenSomeoneHandlesIt) {
  std::vector<std::string> calls;
  Target application("application", calls);
  // 207 falls in the range 200 to 209, so a range handler counts as handling the id.
  EXPECT_TRUE(RouteUpdate({nullptr, &application}, 207).enabled);
  EXPECT_FALSE(RouteUpdate({nullptr, &application}, 300).enabled);
  application.HandleOnly(300);
  EXPECT_TRUE(RouteUpdate({&application}, 300).enabled);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
