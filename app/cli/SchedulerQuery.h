// The diagnosis's questions to the print scheduler (CUPS, over IPP): its queues, a queue's PPD and
// its newest job. libcups and the twenty-odd libraries it brings are loaded only when the first
// question is asked: the queries live in the module velquin_scheduler, which openScheduler()
// loads from the app's module folder, so that the app's windows start without them.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velquin::cli::scheduler {

// The IPP printer and job states (RFC 8011).
enum PrinterState : int { kPrinterIdle = 3, kPrinterProcessing = 4, kPrinterStopped = 5 };
enum JobState : int {
    kJobPending = 3,
    kJobHeld = 4,
    kJobProcessing = 5,
    kJobStopped = 6,
    kJobCanceled = 7,
    kJobAborted = 8,
    kJobCompleted = 9,
};

struct Queue {
    std::string name, info, deviceURI, stateReasons, stateMessage, markerNames, markerLevels;
    int state = 0;  // PrinterState
    bool accepting = false;
};

struct Job {
    int id = 0;     // 0: no job
    int state = 0;  // JobState
    std::string reasons, message;
};

// One connection to the scheduler the environment names (CUPS_SERVER, client.conf).
class Scheduler {
  public:
    virtual ~Scheduler() = default;

    // Where the scheduler is: a host name or a local socket's path, and the IPP port.
    virtual std::string server() const = 0;
    virtual int port() const = 0;
    // Connects; false when the scheduler does not answer within `timeoutMilliseconds`.
    virtual bool connect(int timeoutMilliseconds) = 0;

    // After connect(): every queue; the PPD the scheduler serves for `queue`, or nothing; the
    // newest of `queue`'s jobs (id 0 when it has none).
    virtual std::vector<Queue> queues() = 0;
    virtual std::optional<std::string> ppd(const std::string& queue) = 0;
    virtual Job newestJob(const std::string& queue) = 0;
};

// The module's one entry point.
using SchedulerFactory = Scheduler* (*)();
inline constexpr const char* kSchedulerFactorySymbol = "velquin_create_scheduler";

// A new connection object from the module (loaded on the first call, kept loaded); nothing when
// the module cannot be loaded, with the loader's reason in `error`.
std::unique_ptr<Scheduler> openScheduler(std::string* error);

}  // namespace velquin::cli::scheduler
