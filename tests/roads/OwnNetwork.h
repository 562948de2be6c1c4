// The client's hosts and ports are built in (127.0.0.1:8100, the channel on 8001), so two roads at
// once, or a road beside another test or a person's scripts/run, would meet on them. Each road runs
// in a copy of the test program inside a network namespace of its own (a user namespace makes it
// without privileges) whose loopback is up; where the machine makes none, the road runs in the
// test's own process, under ctest's lock on both ports, and refuses a port that something holds.
#pragma once

#include <string>

namespace app::roads {

enum class Network {
  Own,     // this process is the copy in a namespace of its own: drive the road here
  Done,    // the copy drove the road; its result is the test's
  Shared,  // no namespace could be made: drive the road here, on the machine's loopback
};

// Runs the current test again in its own namespace; what this process does next.
Network runInOwnNetwork();

// "port N on 127.0.0.1 is taken" for the first of the client's ports something answers on, else
// empty.
std::string takenPort();

}  // namespace app::roads
