/*
 * Checks two ways of telling others about a change: a centre that delivers named notifications,
 * and a value that reports each set to its subscribers. Both hand out a Subscription that owns the
 * registration, so an observer stays registered as long as its token lives or until it is
 * cancelled. The tests cover order and filtering first, then what happens when callbacks
 * themselves cancel, register, post or set, and finally use from several threads.
 */
#include "platform/foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Observable.h"

namespace app::test {
using namespace ::platform;
namespace {

TEST(NotificationCenterTest, DeliversToObserversOfTheNameInRegistrationOrder) {
  NotificationCenter center;
  std::vector<std::string> calls;
  int sender = 0;
  auto a = center.addObserver("LoginSuccessNotification", nullptr, [&](const Notification& n) {
    calls.push_back("a:" + n.userInfo.value("who", std::string()));
    EXPECT_EQ(n.object, &sender);
  });
  // The token has to be kept in a variable even though nothing reads it; a discarded one would end
  // the registration at once, and the test would prove nothing.
  auto other = center.addObserver("LogoutNotification", nullptr,
                                  [&](const Notification&) { calls.push_back("other"); });
  auto b = center.addObserver("LoginSuccessNotification", nullptr,
                              [&](const Notification&) { calls.push_back("b"); });

  center.post("LoginSuccessNotification", &sender, {{"who", "x"}});
  EXPECT_EQ(calls, (std::vector<std::string>{"a:x", "b"}));
}

TEST(NotificationCenterTest, SenderFilterPassesOnlyThatSender) {
  NotificationCenter center;
  int senderA = 0;
  int senderB = 0;
  int forA = 0;
  int forAnyone = 0;
  auto onlyA = center.addObserver("N", &senderA, [&](const Notification&) { ++forA; });
  auto anyone = center.addObserver("N", nullptr, [&](const Notification&) { ++forAnyone; });

  // A null sender in addObserver means anyone. The filtered observer hears just the first of the
  // three posts, and the post without a sender does not match it.
  center.post("N", &senderA);
  center.post("N", &senderB);
  center.post("N");
  EXPECT_EQ(forA, 1);
  EXPECT_EQ(forAnyone, 3);
}

TEST(NotificationCenterTest, ObserverEndsWithItsSubscription) {
  NotificationCenter center;
  int calls = 0;
  {
    auto token = center.addObserver("N", nullptr, [&](const Notification&) { ++calls; });
    center.post("N");
    // Moving the token hands over the registration without ending or doubling it: the second post
    // still counts once, and the third, after the block, not at all.
    Subscription moved = std::move(token);
    center.post("N");
  }
  center.post("N");
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(center.observerCount("N"), 0u);

  // A subscription may outlive its centre.
  Subscription late;
  {
    NotificationCenter shortLived;
    late = shortLived.addObserver("N", nullptr, [](const Notification&) {});
  }
  // The centre is already destroyed, so cancelling must cope without it.
  late.cancel();
  EXPECT_FALSE(late.isActive());
}

TEST(NotificationCenterTest, ObserversMayChangeTheListAndPostWhileBeingNotified) {
  NotificationCenter center;
  std::vector<std::string> calls;
  // Declared before any callback exists, because the first callback refers to tokens that are
  // assigned later.
  Subscription first;
  Subscription second;
  Subscription third;
  Subscription added;
  first = center.addObserver("N", nullptr, [&](const Notification&) {
    calls.push_back("first");
    // The callback goes on using its captured references after this line, so the centre must keep
    // the running function alive until it returns, even though its registration is gone.
    first.cancel();   // removes itself
    second.cancel();  // and the next one, which must not run any more
    // An observer added during a post waits for the next one, so "added" is missing from the first
    // list and comes last in the second.
    added = center.addObserver("N", nullptr, [&](const Notification&) { calls.push_back("added"); });
    center.post("Inner");
  });
  second = center.addObserver("N", nullptr, [&](const Notification&) { calls.push_back("second"); });
  third = center.addObserver("N", nullptr, [&](const Notification&) { calls.push_back("third"); });
  auto inner = center.addObserver("Inner", nullptr, [&](const Notification&) { calls.push_back("inner"); });

  center.post("N");
  // "inner" stands before "third" because a nested post is delivered in full before the outer one
  // goes on.
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "inner", "third"}));
  calls.clear();
  center.post("N");
  EXPECT_EQ(calls, (std::vector<std::string>{"third", "added"}));
}

TEST(NotificationCenterTest, RegistersAndPostsFromManyThreads) {
  NotificationCenter center;
  // Callbacks may run on several threads at once, so the counter must be atomic.
  std::atomic<int> delivered{0};
  auto keep = center.addObserver("N", nullptr, [&](const Notification&) { ++delivered; });
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        auto temp = center.addObserver("N", nullptr, [](const Notification&) {});
        center.post("N");
      }
    });
  }
  for (auto& th : threads) th.join();
  // Four threads post 200 times each, and the lasting observer must hear each post while the
  // temporary ones come and go around it.
  EXPECT_EQ(delivered.load(), 800);
  EXPECT_EQ(center.observerCount("N"), 1u);
}

TEST(ObservableTest, EverySetNotifiesWithTheNewValueEvenWhenUnchanged) {
  Observable<int> unread(0);
  std::vector<int> seen;
  std::vector<int> seenLater;
  auto first = unread.subscribe([&](const int& v) { seen.push_back(v); });
  auto second = unread.subscribe([&](const int& v) {
    seenLater.push_back(v);
    EXPECT_EQ(unread.get(), v);  // the value is stored before anyone hears of it
  });

  unread.set(3);
  unread.set(3);
  first.cancel();
  unread.set(0);
  // The repeated 3 is reported again, since values are not compared. The last set comes after the
  // first subscriber has cancelled, so the 0 reaches just the second one.
  EXPECT_EQ(seen, (std::vector<int>{3, 3}));
  EXPECT_EQ(seenLater, (std::vector<int>{3, 3, 0}));
}

TEST(ObservableTest, SubscriberMaySetAndUnsubscribeFromItsCallback) {
  Observable<bool> redDot(false);
  std::vector<bool> seen;
  Subscription self;
  self = redDot.subscribe([&](const bool& v) {
    seen.push_back(v);
    // The nested set calls this same callback with false before the outer call returns. That inner
    // call takes the other branch and cancels, which ends the recursion.
    if (v) redDot.set(false);  // re-entrant set
    else self.cancel();
  });
  redDot.set(true);
  redDot.set(true);
  // The first set gives true and then false; the second finds no subscriber left and adds nothing.
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
  EXPECT_EQ(redDot.subscriberCount(), 0u);
}

}  // namespace
}  // namespace app::test
