/*
 * Installs a fresh scheduler before the server is made; teardown destroys the server while that
 * scheduler is still installed, then puts the previous one back.
 */
#include "tests/support/LiveServerTest.h"

namespace testsupport {

void LiveServerTest::SetUp() {
  scheduler_ = platform::ThreadedScheduler::make(2);
  previous_ = platform::setScheduler(scheduler_);
  server_ = std::make_unique<demo::Server>();
  ASSERT_TRUE(server_->isListening()) << server_->listenError();
}

void LiveServerTest::TearDown() {
  server_.reset();
  platform::setScheduler(previous_);
  scheduler_.reset();
}

bool LiveServerTest::runMainUntil(const std::function<bool()>& done, double timeout) {
  return scheduler_->runUntil(done, timeout);
}

void LiveServerTest::runMainFor(double seconds) {
  // The condition never holds, so the wait lasts its whole time.
  scheduler_->runUntil([] { return false; }, seconds);
}

}  // namespace testsupport
