#pragma once
// What the global error handler is told about a failure, and how a failure carries it from the
// place it happened: the statement that failed, the routine and the line.
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

namespace wz::core {

struct CallSite {
    const char* routine = "";
    int line = 0;
};

// The routine and line of the place where it is written.
#define WZ_HERE (::wz::core::CallSite{__func__, __LINE__})

struct FailureReport {
    int number = 0;
    std::string message;
    std::string statement; // the operation that failed
    std::string routine;
    int line = 0;
    std::string file; // the file the failure concerns, when the failing operation names one
    friend bool operator==(const FailureReport&, const FailureReport&) = default;
};

// Error numbers as the box shows them: 100 + the store's error code for a StoreError, 1 for any
// other failure (another core::Error still names its file in the report).
inline constexpr int kOtherFailureNumber = 1;
inline constexpr int kStoreFailureBase = 100;

// The report for the exception being handled (call inside a catch block).
FailureReport reportCurrentException(std::string_view statement, CallSite site);

// A failure on its way to the global error handler, with its report filled in where it
// happened.
class Failure : public std::runtime_error {
public:
    explicit Failure(FailureReport report)
        : std::runtime_error(report.message), report_(std::move(report)) {}
    const FailureReport& report() const noexcept { return report_; }

private:
    FailureReport report_;
};

// Runs `work`; any exception leaves it as a Failure naming `statement` and the call site (a
// Failure from deeper down keeps its own report).
template <class Work>
decltype(auto) attempt(std::string_view statement, CallSite site, Work&& work) {
    try {
        return work();
    } catch (const Failure&) {
        throw;
    } catch (...) {
        throw Failure(reportCurrentException(statement, site));
    }
}

// attempt() at this place: WZ_ATTEMPT("open forg", [&] { ... }).
#define WZ_ATTEMPT(statement, ...) ::wz::core::attempt((statement), WZ_HERE, __VA_ARGS__)

} // namespace wz::core
