// The free names a model gives the copies of its parameters and groups: after any sequence of
// adds, removes, copies and renames, each name chosen is the first free one of base, base_1,
// base_2, ..., as a plain search from 1 over the names in use finds it.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "frontend/base/core/luma_line.h"
#include "frontend/scene/core/model_parameter.h"
#include "tests/support/log_capture.h"
#include "tests/support/property.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::LogCapture;

const std::vector<std::string> kBases = {"A", "B", "A_1"};
const std::vector<std::string> kSuffixes = {"", "_1", "_2", "_3", "_4", "_5", "_01", "_1_1"};

// The first of base, base_1, base_2, ... that `taken` does not hold.
std::string FirstFree(const std::string& base, const std::multiset<std::string>& taken) {
  std::string name = base;
  for (int n = 1; taken.count(name) > 0; ++n) name = base + "_" + std::to_string(n);
  return name;
}

// One drawn step: what it does, a base, a suffix (or an index) and a choice.
using Step = std::tuple<int, int, int, bool>;

rc::Gen<std::vector<Step>> GenSteps(int kinds) {
  return rc::gen::container<std::vector<Step>>(
      rc::gen::tuple(rc::gen::inRange(0, kinds), rc::gen::inRange(0, 3), rc::gen::inRange(0, 8),
                     rc::gen::arbitrary<bool>()));
}

std::unique_ptr<CModelParameter> Named(const std::string& name) {
  return std::make_unique<CModelParameter>(kDoubleParameter, name, "");
}

TEST(UniqueNameProperties, ParameterCopiesTakeTheFirstFreeName) {
  lumavert::test::CheckProperty(100, [] {
    CModelParameterMap map;
    std::set<std::string> found;         // the names Find finds
    std::multiset<std::string> inOrder;  // every parameter's, a shadowed one's too
    for (const auto& [kind, base, suffix, flag] : *GenSteps(5)) {
      const std::string name =
          kBases[static_cast<size_t>(base)] + kSuffixes[static_cast<size_t>(suffix)];
      if (kind == 0) {
        RC_LOG() << "add " << name << "\n";
        map.Add(Named(name));
        found.insert(name);
        inOrder.insert(name);
      } else if (kind == 1) {
        RC_LOG() << "remove " << name << "\n";
        map.Remove(name);
        if (found.erase(name) > 0) inOrder.erase(inOrder.find(name));
      } else if (kind == 2 && flag) {
        // A copy files every parameter of the order again: a shadowed one is found once more.
        RC_LOG() << "copy the map\n";
        const CModelParameterMap copy(map);
        map = copy;
        found = {inOrder.begin(), inOrder.end()};
      } else if (kind == 2) {
        RC_LOG() << "move the map\n";
        CModelParameterMap moved(std::move(map));
        map = std::move(moved);
      } else {
        const std::string& of = kBases[static_cast<size_t>(base)];
        const std::string chosen = map.MakeUniqueName(of);
        RC_LOG() << "unique " << of << " -> " << chosen << (flag ? ", added" : "") << "\n";
        RC_ASSERT(chosen == FirstFree(of, {found.begin(), found.end()}));
        if (flag) {
          map.Add(Named(chosen));
          found.insert(chosen);
          inOrder.insert(chosen);
        }
      }
    }
  });
}

TEST(UniqueNameProperties, GroupCopiesTakeTheFirstFreeName) {
  lumavert::test::CheckProperty(100, [] {
    LogCapture log;  // a duplicated group is logged
    LumaLineGroupArray groups;
    const auto names = [&groups] {
      std::multiset<std::string> taken;
      for (const LumaLineGroup& group : groups.Groups()) taken.insert(group.name);
      return taken;
    };
    for (const auto& [kind, base, suffix, flag] : *GenSteps(5)) {
      const std::string name =
          kBases[static_cast<size_t>(base)] + kSuffixes[static_cast<size_t>(suffix)];
      const int size = groups.GetSize();
      if (kind == 0) {
        RC_LOG() << "add group " << name << "\n";
        groups.Groups().emplace_back(name, "1");
      } else if (kind == 1 && size > 0) {
        const int at = suffix % size;
        RC_LOG() << (flag ? "rename group " : "remove group ") << at << (flag ? " to " + name : "")
                 << "\n";
        if (flag) {
          groups.GetAt(at).name = name;
        } else {
          groups.Groups().erase(groups.Groups().begin() + at);
        }
      } else if (kind == 2) {
        // A repetition: several copies named one after another, each name taken as given.
        std::multiset<std::string> taken = names();
        GroupNamer namer(groups);
        for (int k = 0; k <= suffix; ++k) {
          const std::string& of = kBases[static_cast<size_t>((base + k) % 3)];
          const std::string chosen = namer.Next(of);
          RC_LOG() << "repetition copy of " << of << " -> " << chosen << "\n";
          RC_ASSERT(chosen == FirstFree(of, taken));
          taken.insert(chosen);
          if (flag) groups.Groups().emplace_back(chosen, "1");
        }
      } else {
        const std::string& of = kBases[static_cast<size_t>(base)];
        const std::string chosen = groups.MakeUniqueName(of);
        RC_LOG() << "unique group " << of << " -> " << chosen << (flag ? ", added" : "") << "\n";
        RC_ASSERT(chosen == FirstFree(of, names()));
        if (flag) groups.AddGroup(chosen, "1");
      }
    }
  });
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
