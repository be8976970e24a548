/*
 * Tries one non-blocking IPv4 connection and turns the outcome into an optional text, where an
 * empty optional means success. The address is parsed before a socket exists, so a bad one returns
 * early with nothing to close. From the connect call on, each outcome lands in one variable and
 * control falls through to the single close at the end.
 */
#include "TcpProbe.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace velquin::net {

namespace {

constexpr const char* kNotIPv4 = "not an IPv4 address";

std::string systemError(int code) {
    return std::strerror(code);
}

}  // namespace

std::optional<std::string> tcpConnect(const std::string& address, const std::string& port,
                                      int timeoutMs) {
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<uint16_t>(std::stoi(port)));
    if (::inet_pton(AF_INET, address.c_str(), &peer.sin_addr) != 1) {
        return std::string(kNotIPv4);
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return systemError(errno);
    }
    std::optional<std::string> error;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
        if (errno != EINPROGRESS) {
            error = systemError(errno);
        } else {
            pollfd waiting{fd, POLLOUT, 0};
            const int ready = ::poll(&waiting, 1, timeoutMs);
            if (ready == 0) {
                error = "no answer within " + std::to_string(timeoutMs / 1000) + " s";
            } else if (ready < 0) {
                error = systemError(errno);
            } else {
                // A refused connection also makes poll return, so its answer alone proves nothing;
                // SO_ERROR holds the real result, 0 when connected.
                int code = 0;
                socklen_t length = sizeof code;
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &code, &length);
                if (code != 0) {
                    error = systemError(code);
                }
            }
        }
    }
    ::close(fd);
    return error;
}

}  // namespace velquin::net
