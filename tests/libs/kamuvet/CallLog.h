#pragma once
// Closures for the convenience library's tests that record, from any thread, that they were
// called, under which name and with which arguments.

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "libs/kamuvet/reactor/Eventable.h"

namespace kamuvet_testing {

namespace pf = platform::foundation;

struct CallLog {
  std::mutex mutex;
  std::vector<std::pair<std::string, pf::Args>> calls;

  // A closure that records its call and answers `result`.
  Kamuvet::Reactor::CallableRef block(std::string name, pf::Value result = pf::Value()) {
    return Kamuvet::Reactor::closure([this, name, result](const pf::Args& args) {
      std::lock_guard lock(mutex);
      calls.emplace_back(name, args);
      return result;
    });
  }
  std::vector<std::string> names() {
    std::lock_guard lock(mutex);
    std::vector<std::string> out;
    for (auto& c : calls)
      out.push_back(c.first);
    return out;
  }
  size_t size() {
    std::lock_guard lock(mutex);
    return calls.size();
  }
  pf::Args args(size_t index) {
    std::lock_guard lock(mutex);
    return calls.at(index).second;
  }
};

using Names = std::vector<std::string>;

}  // namespace kamuvet_testing
