// A real tinyproxy with BasicAuth on a free loopback port, for tests that must see requests go
// through a proxy. Its configuration and log live in a temporary folder of its own; the proxy
// is stopped and the folder removed when the fixture goes.
#pragma once

#include "TemporaryFolder.h"

#include <sys/types.h>

#include <string>

namespace velquin::doubles {

class TinyProxy {
  public:
    // Starts the proxy and waits until it accepts connections; throws when it cannot.
    explicit TinyProxy(std::string user = "proxyuser", std::string password = "Pr0xy-pass");
    ~TinyProxy();
    TinyProxy(const TinyProxy&) = delete;
    TinyProxy& operator=(const TinyProxy&) = delete;

    int port() const { return port_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    const std::string& user() const { return user_; }
    const std::string& password() const { return password_; }
    // The proxy's log so far (one line per connection and per request, among others).
    std::string log() const;

  private:
    bool start(int port);
    void stop();

    std::string user_;
    std::string password_;
    testsupport::TemporaryFolder folder_{"velquin-proxy"};
    int port_ = 0;
    pid_t pid_ = -1;
};

}  // namespace velquin::doubles
