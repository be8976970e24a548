// printservice-double: the print-service double as a program, for demos and manual runs.
//
//   printservice-double --demo [--port N] [--tls] [--uid ID]... [--qr-code CODE]
//                       [--qr-redirect URL] [--qr-delay-ms N]
//                       [--distributed-ip IP] [--distributed-port PORT]
//                       [--certificate expired|wronghost|selfsigned|other]
//   printservice-double --hostile KIND [--size BYTES]
//
// --certificate serves TLS with one of the test CA's failing server certificates. --hostile
// runs a misbehaving peer instead (silent, drip, huge-length, huge-chunked, server-error,
// wrong-shape, proxy-403, proxy-407, proxy-closes; --size sets the huge answers' size).
//
// Listens on 127.0.0.1 (the given port or a free one), prints "listening on <url>" and serves
// until SIGINT or SIGTERM. In demo mode the sign-in knows the print user ID "123456" (or the
// --uid values) and names the double itself (or the --distributed-* values; a TLS double
// must be named with port "443" to be reached over https) as the distributed print server; the QR
// login page sends the browser on to an address carrying "?code=...&state=...".
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include "HostilePeer.h"
#include "PrintServiceDouble.h"

namespace {

// Blocks the stop signals before any thread starts, then runs `serve`, which starts a server,
// says where it listens and calls the function it is given to wait for SIGINT or SIGTERM.
template <typename Serve>
int serveUntilStopped(Serve serve) {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    try {
        serve([&stopSignals] {
            int signal = 0;
            sigwait(&stopSignals, &signal);
        });
    } catch (const std::exception& error) {
        std::cerr << "printservice-double: " << error.what() << "\n";
        return 1;
    }
    return 0;
}

int usage() {
    std::cerr << "usage: printservice-double --demo [--port N] [--tls] [--uid ID]... "
                 "[--qr-code CODE] [--qr-redirect URL] [--qr-delay-ms N] [--distributed-ip IP] "
                 "[--distributed-port PORT] [--certificate NAME]\n"
                 "       printservice-double --hostile KIND [--size BYTES]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using velquin::doubles::PrintServiceDouble;
    PrintServiceDouble::Options options;
    PrintServiceDouble::QRScenario qr;
    std::vector<std::string> uids;
    std::optional<std::string> distributedIP, distributedPort;
    bool demo = false;
    std::optional<velquin::doubles::HostilePeer::Kind> hostile;
    std::size_t hugeSize = velquin::doubles::HostilePeer::kHugeSize;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--demo") {
            demo = true;
        } else if (arg == "--tls") {
            options.tls = true;
        } else if (arg == "--port" && hasValue) {
            options.port = std::stoi(argv[++i]);
        } else if (arg == "--uid" && hasValue) {
            uids.emplace_back(argv[++i]);
        } else if (arg == "--qr-code" && hasValue) {
            qr.code = argv[++i];
        } else if (arg == "--qr-redirect" && hasValue) {
            qr.redirectTarget = argv[++i];
        } else if (arg == "--qr-delay-ms" && hasValue) {
            qr.delay = std::chrono::milliseconds(std::stol(argv[++i]));
        } else if (arg == "--distributed-ip" && hasValue) {
            distributedIP = argv[++i];
        } else if (arg == "--distributed-port" && hasValue) {
            distributedPort = argv[++i];
        } else if (arg == "--certificate" && hasValue) {
            const std::string name = argv[++i];
            options.tls = true;
            options.certificateFile =
                velquin::doubles::certificateDirectory() + "/" + name + "-server.pem";
            options.keyFile = velquin::doubles::certificateDirectory() + "/" + name + "-server.key";
        } else if (arg == "--hostile" && hasValue) {
            velquin::doubles::HostilePeer::Kind kind{};
            if (!velquin::doubles::HostilePeer::kindNamed(argv[++i], kind)) {
                return usage();
            }
            hostile = kind;
        } else if (arg == "--size" && hasValue) {
            hugeSize = std::stoul(argv[++i]);
        } else {
            return usage();
        }
    }
    if (hostile) {
        return serveUntilStopped([&](const auto& waitForStop) {
            velquin::doubles::HostilePeer peer(*hostile, hugeSize);
            std::cout << "listening on http://" << peer.address() << "/" << std::endl;
            waitForStop();
        });
    }
    if (!demo) {
        return usage();
    }
    if (uids.empty()) {
        uids.emplace_back("123456");
    }

    return serveUntilStopped([&](const auto& waitForStop) {
        PrintServiceDouble service(options);
        service.setKnownPrintUIDs(uids);
        service.setQRScenario(qr);
        if (distributedIP || distributedPort) {
            service.setDistributedServer(distributedIP.value_or(service.host()),
                                         distributedPort.value_or(std::to_string(service.port())));
        }
        std::cout << "listening on " << service.url("/") << std::endl;
        waitForStop();
    });
}
