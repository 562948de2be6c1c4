// Counts the loads of a model so that the newest one wins: each load takes the next number, and a
// reply whose number is no longer the newest is dropped. The count belongs to the object that
// holds it: assigning a fresh model's values to that object leaves its count as it was, and a
// copy starts a count of its own.
#pragma once

namespace app {

class LoadCount {
 public:
  LoadCount() = default;
  LoadCount(const LoadCount&) {}
  LoadCount& operator=(const LoadCount&) { return *this; }

  // The number of a load that starts now, which is from now on the newest.
  unsigned long next() { return ++newest_; }
  bool isNewest(unsigned long load) const { return load == newest_; }

 private:
  unsigned long newest_ = 0;
};

}  // namespace app
