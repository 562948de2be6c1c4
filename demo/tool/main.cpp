// demo-market --port N --seed NAME [--channel-port M] [--state FILE]: serves the demo marketplace
// on 127.0.0.1 until it gets SIGINT or SIGTERM. Port 0 picks a free port; the address is printed on
// the first line. --channel-port also serves everything (the auction channel above all) on port M,
// the channel's default address when the address lookup fails. --state keeps the marketplace in
// FILE (an SQLite file of its own, made owner-only when missing): a run goes on from where the last
// one on that file stopped, answering only once it has read it, and writes each change as it
// happens; without it the marketplace lives in memory alone.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "demo/CoreEndpoints.h"
#include "demo/LiveAuctionEngine.h"
#include "demo/MarketStore.h"
#include "demo/ScanShareEndpoints.h"
#include "demo/Server.h"

namespace {

int usage() {
  std::cerr << "usage: demo-market [--port N] [--seed NAME] [--channel-port M] [--state FILE]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned long port = 8100;
  unsigned long channelPort = 0;
  std::string seed = "default";
  std::string statePath;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if ((arg == "--port" || arg == "--seed" || arg == "--channel-port" || arg == "--state") && i + 1 < argc) {
      std::string value = argv[++i];
      if (arg == "--seed") {
        seed = value;
        continue;
      }
      if (arg == "--state") {
        if (value.empty()) return usage();
        statePath = value;
        continue;
      }
      char* end = nullptr;
      unsigned long& target = arg == "--port" ? port : channelPort;
      target = std::strtoul(value.c_str(), &end, 10);
      if (value.empty() || *end != '\0' || target > 65535) return usage();
    } else {
      return usage();
    }
  }

  // Whoever started us may stop reading our output (a script that only wanted the first line):
  // a write to that closed pipe must not kill the server.
  std::signal(SIGPIPE, SIG_IGN);
  // Block the stop signals before the server's thread starts, so that only sigwait sees them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  // The file first: a second marketplace on a file in use stops here, before it takes any port.
  std::shared_ptr<demo::MarketStore> store;
  if (!statePath.empty()) {
    std::string error;
    store = demo::MarketStore::open(statePath, error);
    if (!store) {
      std::cerr << "demo-market: " << error << "\n";
      return 1;
    }
  }

  // The ports are taken now (the seed's addresses name them) but answer only once the marketplace
  // is whole: a client that stays up across a restart is never told its session is gone.
  demo::Server::Options options{static_cast<unsigned short>(port), {}, /*serveAtOnce=*/false};
  if (channelPort != 0) options.alsoPorts.push_back(static_cast<unsigned short>(channelPort));
  demo::Server server(options);
  if (!server.isListening()) {
    std::cerr << "demo-market: cannot listen on 127.0.0.1:" << port << (channelPort ? " and " + std::to_string(channelPort) : "")
              << ": " << server.listenError() << "\n";
    return 1;
  }
  if (!demo::applySeed(server, seed)) {
    std::cerr << "demo-market: unknown seed \"" << seed << "\"\n";
    return 2;
  }
  if (store) {
    if (const std::string error = store->restore(server); !error.empty()) {
      std::cerr << "demo-market: " << error << "\n";
      return 1;
    }
    store->keep(server);
  }
  server.serve();
  if (!server.isListening()) {
    std::cerr << "demo-market: cannot listen on " << server.baseUrl() << ": " << server.listenError() << "\n";
    return 1;
  }
  std::cout << "demo-market listening on " << server.baseUrl() << std::endl;
  std::cout << "faults: GET " << server.baseUrl() << "/demo/faults lists them; POST there with path=/... and "
            << "kind=500|notjson|array|missing|mistyped|slow|drop|cutshort|session (key, replacement, delay, "
            << "message as the kind needs), action=clear with path, or action=clearall" << std::endl;
  if (seed == "default") {
    std::cout << "demo dealer: login \"" << demo::kDemoDealerLogin << "\", password \""
              << demo::kDemoDealerPassword << "\"" << std::endl;
    std::cout << "update form: POST " << server.baseUrl() << "/demo/update-form with form=none|optional|forced"
              << std::endl;
    std::cout << "live auctions: GET " << server.baseUrl() << "/demo/live-auction; POST there with action=" << demo::kLiveAuctionActions
              << std::endl;
    std::cout << demo::scanCodesText() << std::flush;
  }

  int received = 0;
  sigwait(&stopSignals, &received);
  // What the live sales did on their own since the last request: an idle marketplace writes
  // nothing until it is asked something or stopped.
  if (store) {
    if (const std::string error = store->save(server); !error.empty()) std::cerr << "demo-market: " << error << "\n";
  }
  return 0;
}
