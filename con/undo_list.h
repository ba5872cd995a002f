// What giving the terminal back must undo: every mode switched on, every handler put in, pushes
// its inverse here, and leaving runs them last first, so the terminal and the process end
// exactly as they were found, however far taking them got.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace con {

class UndoList {
 public:
  void push(std::function<void()> undo) { steps_.push_back(std::move(undo)); }
  // Runs every step, the last pushed first, and forgets them.
  void run() {
    while (!steps_.empty()) {
      std::function<void()> step = std::move(steps_.back());
      steps_.pop_back();
      step();
    }
  }
  bool empty() const { return steps_.empty(); }

 private:
  std::vector<std::function<void()>> steps_;
};

}  // namespace con
