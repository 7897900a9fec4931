// The run's global strings: they lie in the program's data segment, one after another, and start
// empty. The platform's own come first; the program's own follow in the order of their numbers,
// which the program gives them, so that a new one needs nothing here.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

namespace platform {

struct SharedStrings {
  std::string mouseRoutine;  // the 57-byte driver-call routine, built at start-up
  std::string fieldResult;   // the latest entry of the entry field
  // A deque: a reference to one of them stays valid while more are made.
  std::deque<std::string> program;

  // The program's string number `number`; it and those before it are made empty when missing.
  std::string& Program(size_t number) {
    if (program.size() <= number) {
      program.resize(number + 1);
    }
    return program[number];
  }

  // Calls `visit` with each string in the order they lie in the data segment, until it returns
  // true; returns whether one did.
  template <class Visit>
  bool InSegmentOrder(Visit visit) const {
    if (visit(mouseRoutine) || visit(fieldResult)) {
      return true;
    }
    for (const std::string& text : program) {
      if (visit(text)) {
        return true;
      }
    }
    return false;
  }
};

}  // namespace platform
