// first-paint: starts a program on the X display named by DISPLAY and prints, as soon as the
// program has drawn into one of its windows for the first time, the milliseconds from the
// start (before exec) to that drawing and the program's process id, on one line:
//
//   first-paint [--stop] COMMAND [ARG...]      ->   "<ms> <pid>\n"
//
// It then waits for the program to end and returns its exit status; SIGTERM and SIGINT are
// passed on to it. With --stop it ends the program (SIGTERM) as soon as the window is painted,
// so that the whole run lasts as long as the start-up. The drawing is seen through the X server's
// DAMAGE extension: every window created on the root is watched from its creation, and the first
// damage report of a mapped window is the first painted frame. Meant for a display of its own (a
// virtual one), where only this program creates windows.
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

extern char** environ;

namespace {

volatile sig_atomic_t childPid = 0;

void passOn(int signal) {
    if (childPid > 0) {
        kill(childPid, signal);
    }
}

int waitForChild(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return 1;
        }
    }
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    return 128 + WTERMSIG(status);
}

}  // namespace

int main(int argc, char** argv) {
    int first = 1;
    bool stop = false;
    if (argc > 1 && std::strcmp(argv[1], "--stop") == 0) {
        stop = true;
        first = 2;
    }
    if (argc <= first) {
        std::fprintf(stderr, "usage: first-paint [--stop] COMMAND [ARG...]\n");
        return 2;
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "first-paint: cannot connect to the X display\n");
        return 2;
    }
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection, &xcb_damage_id);
    if (!damage || !damage->present) {
        std::fprintf(stderr, "first-paint: the X server has no DAMAGE extension\n");
        return 2;
    }
    xcb_damage_query_version_reply_t* version = xcb_damage_query_version_reply(
        connection, xcb_damage_query_version(connection, 1, 1), nullptr);
    std::free(version);

    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
    // A round trip: the selection is in force before the program starts.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));

    struct sigaction action = {};
    action.sa_handler = passOn;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[first], nullptr, nullptr, argv + first, environ) != 0) {
        std::fprintf(stderr, "first-paint: cannot start %s: %s\n", argv[first],
                     std::strerror(errno));
        return 2;
    }
    childPid = pid;

    std::set<xcb_window_t> mapped;
    const int fd = xcb_get_file_descriptor(connection);
    bool painted = false;
    while (!painted) {
        xcb_generic_event_t* event = xcb_poll_for_event(connection);
        if (!event) {
            if (xcb_connection_has_error(connection)) {
                break;
            }
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                std::fprintf(stderr, "first-paint: the program ended before it drew a window\n");
                return 1;
            }
            pollfd wait{fd, POLLIN, 0};
            poll(&wait, 1, 50);
            continue;
        }
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event);
            // Input-only windows cannot be watched; the server answers with an error event,
            // which is ignored below.
            xcb_damage_create(connection, xcb_generate_id(connection), created->window,
                              XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
            xcb_flush(connection);
        } else if (type == XCB_MAP_NOTIFY) {
            mapped.insert(reinterpret_cast<xcb_map_notify_event_t*>(event)->window);
        } else if (type == damage->first_event + XCB_DAMAGE_NOTIFY) {
            const auto* notify = reinterpret_cast<xcb_damage_notify_event_t*>(event);
            if (mapped.count(notify->drawable) != 0) {
                const std::chrono::duration<double, std::milli> elapsed =
                    std::chrono::steady_clock::now() - start;
                std::printf("%.1f %d\n", elapsed.count(), static_cast<int>(pid));
                std::fflush(stdout);
                painted = true;
            }
        }
        std::free(event);
    }
    xcb_disconnect(connection);
    if (stop && painted) {
        kill(pid, SIGTERM);
        waitForChild(pid);
        return 0;
    }
    return waitForChild(pid);
}
