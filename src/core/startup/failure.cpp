/*
 * Sorts the exception in flight by rethrowing it and letting the catch clauses pick the number,
 * message and file.
 */
#include "core/startup/failure.h"

#include "core/error/error.h"
#include "core/startup/error_texts.h"
#include "core/store/store_error.h"

namespace wz::core {

FailureReport reportCurrentException(std::string_view statement, CallSite site) {
    FailureReport r;
    r.statement = std::string(statement);
    r.routine = site.routine ? site.routine : "";
    r.line = site.line;
    try {
        // A bare throw needs an exception being handled; without one the program terminates.
        throw;
    } catch (const Failure& f) {
        // The report made deeper down wins, and the statement and site passed in are dropped.
        return f.report();
    } catch (const store::StoreError& e) {
        r.number = kStoreFailureBase + int(e.code());
        r.message = storeErrorText(e);
        r.file = e.file();
    } catch (const Error& e) {
        r.number = kOtherFailureNumber;
        r.message = e.what();
        r.file = e.file();
    } catch (const std::exception& e) {
        r.number = kOtherFailureNumber;
        r.message = e.what();
    } catch (...) {
        r.number = kOtherFailureNumber;
        r.message = "ismeretlen hiba";
    }
    return r;
}

} // namespace wz::core
