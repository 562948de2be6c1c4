// What the demo marketplace was sent, for a test that drives the client as a program and must see
// what a request carried:
//   POST "/demo/requests"            action=keep: from now on the last thousand requests are kept
//   GET  "/demo/requests?path=/x"    the kept requests to that path (every one without "path"),
//                                    oldest first: [{"method", "path", "fields"}] (the
//                                    query's and the form's fields)
// None is kept until a test asks, so a marketplace that runs for weeks holds no copies.
#pragma once

namespace demo {

class Server;

void installRequestLog(Server& server);

}  // namespace demo
