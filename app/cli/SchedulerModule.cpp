// The scheduler queries over libcups (SchedulerQuery.h): the module velquin_scheduler.
#include "SchedulerQuery.h"

#include <cups/cups.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace velquin::cli::scheduler {

namespace {

// Owns one IPP response and frees it on every way out of a scope, including the early returns.
// Copying is deleted because two owners would call ippDelete on the same message twice.
struct IppResponse {
    ipp_t* ipp = nullptr;
    explicit IppResponse(ipp_t* response) : ipp(response) {}
    ~IppResponse() {
        if (ipp != nullptr) {
            ippDelete(ipp);
        }
    }
    IppResponse(const IppResponse&) = delete;
    IppResponse& operator=(const IppResponse&) = delete;
};

// Turns every value of an attribute into one text, so that lists and single values go through the
// same code: marker levels 80 and 15 become "80, 15". Integers and enums are written as decimal
// numbers.
std::string joinValues(ipp_attribute_t* attribute) {
    std::string text;
    for (int i = 0; i < ippGetCount(attribute); ++i) {
        if (!text.empty()) {
            text += ", ";
        }
        switch (ippGetValueTag(attribute)) {
            case IPP_TAG_INTEGER:
            case IPP_TAG_ENUM:
                text += std::to_string(ippGetInteger(attribute, i));
                break;
            default: {
                // ippGetString gives null for a value that has no text form, and appending a null
                // pointer to a std::string is undefined, hence the fallback below.
                const char* value = ippGetString(attribute, i, nullptr);
                text += value != nullptr ? value : "";
            }
        }
    }
    return text;
}

// Asks for all queues in one request and cuts the flat attribute list of the answer into one Queue
// per printer group. A failed request gives an empty list, the same as a scheduler without queues.
std::vector<Queue> listQueues(http_t* http) {
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    static const char* const wanted[] = {"printer-name",
                                         "printer-info",
                                         "device-uri",
                                         "printer-state",
                                         "printer-state-reasons",
                                         "printer-state-message",
                                         "printer-is-accepting-jobs",
                                         "marker-names",
                                         "marker-levels"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(wanted)), nullptr, wanted);
    // cupsDoRequest frees the request whether or not it succeeds, so only the response needs an
    // owner.
    IppResponse response(cupsDoRequest(http, request, "/"));
    std::vector<Queue> queues;
    if (response.ipp == nullptr) {
        return queues;
    }
    ipp_attribute_t* attribute = ippFirstAttribute(response.ipp);
    while (attribute != nullptr) {
        // Steps over whatever precedes the next printer: the operation attributes at the start and
        // the separators between groups.
        while (attribute != nullptr && ippGetGroupTag(attribute) != IPP_TAG_PRINTER) {
            attribute = ippNextAttribute(response.ipp);
        }
        if (attribute == nullptr) {
            break;
        }
        Queue queue;
        // Two printers are divided by a separator that is not in the printer group, so this loop
        // ends there and the outer loop starts a fresh Queue.
        for (; attribute != nullptr && ippGetGroupTag(attribute) == IPP_TAG_PRINTER;
             attribute = ippNextAttribute(response.ipp)) {
            const char* name = ippGetName(attribute);
            // A null name cannot be made into a std::string; `continue` still runs the loop's
            // advance, so the walk goes on.
            if (name == nullptr) {
                continue;
            }
            const std::string n = name;
            if (n == "printer-name")
                queue.name = joinValues(attribute);
            else if (n == "printer-info")
                queue.info = joinValues(attribute);
            else if (n == "device-uri")
                queue.deviceURI = joinValues(attribute);
            else if (n == "printer-state")
                queue.state = ippGetInteger(attribute, 0);
            else if (n == "printer-state-reasons")
                queue.stateReasons = joinValues(attribute);
            else if (n == "printer-state-message")
                queue.stateMessage = joinValues(attribute);
            else if (n == "printer-is-accepting-jobs")
                queue.accepting = ippGetBoolean(attribute, 0) != 0;
            else if (n == "marker-names")
                queue.markerNames = joinValues(attribute);
            else if (n == "marker-levels")
                queue.markerLevels = joinValues(attribute);
        }
        // The name is what ppd() and newestJob() are called with, so a group without one is
        // dropped.
        if (!queue.name.empty()) {
            queues.push_back(queue);
        }
    }
    return queues;
}

// The queue's PPD as the scheduler serves it, or nothing.
std::optional<std::string> fetchPPD(http_t* http, const std::string& queue) {
    // mkstemp overwrites the X's in place, so this must be a writable array. The name is unlinked
    // straight after the file is opened: the descriptor alone keeps the file alive, and closing it
    // removes the data.
    char path[] = "/tmp/velquin-diagnose-ppd-XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0) {
        return std::nullopt;
    }
    ::unlink(path);
    const std::string resource = "/printers/" + queue + ".ppd";
    const http_status_t status = cupsGetFd(http, resource.c_str(), fd);
    std::optional<std::string> content;
    // An empty PPD served with status OK yields an empty string, which differs from the nullopt of
    // any other status.
    if (status == HTTP_STATUS_OK) {
        // The download leaves the file offset behind the last byte written, so the file is rewound
        // before it is read back.
        std::string text;
        char buffer[4096];
        ::lseek(fd, 0, SEEK_SET);
        ssize_t got = 0;
        while ((got = ::read(fd, buffer, sizeof buffer)) > 0) {
            text.append(buffer, static_cast<std::size_t>(got));
        }
        content = text;
    }
    ::close(fd);
    return content;
}

// Holds one HTTP connection that all queries share. Until connect() has succeeded `http_` is null,
// and the queries then return empty results without contacting the scheduler.
class CupsScheduler : public Scheduler {
  public:
    ~CupsScheduler() override {
        if (http_ != nullptr) {
            httpClose(http_);
        }
    }

    std::string server() const override { return cupsServer(); }
    int port() const override { return ippPort(); }

    // Opens the connection once: a further call after a success keeps the existing one and ignores
    // its timeout, while a call after a failure tries again. AF_UNSPEC admits both IPv4 and IPv6
    // addresses.
    bool connect(int timeoutMilliseconds) override {
        if (http_ == nullptr) {
            http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC,
                                 HTTP_ENCRYPTION_IF_REQUESTED, 1, timeoutMilliseconds, nullptr);
        }
        return http_ != nullptr;
    }

    std::vector<Queue> queues() override {
        return http_ != nullptr ? listQueues(http_) : std::vector<Queue>{};
    }

    std::optional<std::string> ppd(const std::string& queue) override {
        return http_ != nullptr ? fetchPPD(http_, queue) : std::nullopt;
    }

    // Takes the job with the highest id as the newest, so the order in which the scheduler lists
    // the jobs does not matter.
    Job newestJob(const std::string& queue) override {
        if (http_ == nullptr) {
            return {};
        }
        ipp_t* request = ippNewRequest(IPP_OP_GET_JOBS);
        // The URI only names the queue; the request itself travels over `http_`, whichever server
        // that is connected to.
        const std::string uri = "ipp://localhost/printers/" + queue;
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
        // Without this the scheduler lists only jobs that are not completed, and a job that has
        // just finished or been aborted would be missed.
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "all");
        static const char* const wanted[] = {"job-id", "job-state", "job-state-reasons",
                                             "job-printer-state-message"};
        ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                      static_cast<int>(std::size(wanted)), nullptr, wanted);
        IppResponse response(cupsDoRequest(http_, request, "/"));
        int newest = 0, state = 0;
        std::string reasons, message;
        if (response.ipp != nullptr) {
            int id = 0, jobState = 0;
            std::string jobReasons, jobMessage;
            // Closes the job gathered so far. With ids 41, 43, 42 it stores 41, replaces it by 43
            // and ignores 42. The fields are then reset, so that an attribute missing from the
            // next job does not inherit this one's value. With id 0, as after the operation
            // attributes, nothing is stored.
            const auto keep = [&] {
                if (id > newest) {
                    newest = id;
                    state = jobState;
                    reasons = jobReasons;
                    message = jobMessage;
                }
                id = 0;
                jobState = 0;
                jobReasons.clear();
                jobMessage.clear();
            };
            for (ipp_attribute_t* attribute = ippFirstAttribute(response.ipp); attribute != nullptr;
                 attribute = ippNextAttribute(response.ipp)) {
                const char* name = ippGetName(attribute);
                // A nameless attribute is the separator between two groups, so the job before it
                // is complete.
                if (name == nullptr) {
                    keep();
                    continue;
                }
                const std::string n = name;
                if (n == "job-id")
                    id = ippGetInteger(attribute, 0);
                else if (n == "job-state")
                    jobState = ippGetInteger(attribute, 0);
                else if (n == "job-state-reasons")
                    jobReasons = joinValues(attribute);
                else if (n == "job-printer-state-message")
                    jobMessage = joinValues(attribute);
            }
            // No separator follows the last job, so it is closed here.
            keep();
        }
        // After a failed request or an empty job list `newest` is still 0, which the caller reads
        // as no job.
        return Job{newest, state, reasons, message};
    }

  private:
    http_t* http_ = nullptr;
};

}  // namespace

}  // namespace velquin::cli::scheduler

// The module's entry point, looked up by name when the module is loaded.
extern "C" __attribute__((visibility("default"))) velquin::cli::scheduler::Scheduler*
velquin_create_scheduler() {
    // The caller owns the object; openScheduler() puts it straight into a unique_ptr.
    return new velquin::cli::scheduler::CupsScheduler;
}
// dlsym returns an untyped address that the loader casts to SchedulerFactory, so a mismatch in
// signature can only be caught here, at compile time.
static_assert(
    std::is_same_v<decltype(&velquin_create_scheduler), velquin::cli::scheduler::SchedulerFactory>);
