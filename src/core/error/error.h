#pragma once
// How the program fails, one policy for every layer:
//
// - Exceptions are for failures nobody can act on in the middle of a rule: the operating
//   system refusing a read or a write (I/O), data that contradict themselves (corruption), and
//   broken invariants (a call that does not fit, a layout lacking what the program defines).
//   Each is a core::Error: a message that names the problem and, when there is one, the file
//   it concerns. Unless a caller handles it, it ends in the global error handler, which shows
//   it, undoes the open transactions and closes every table.
// - Checks return their result (true or false, an error code, the list of problems): a field
//   that fails its check, a prescription the settlement rejects, a value out of range are
//   answers, never exceptions.
// - No rule shows a box: rules report what the user must see through core::Messages, and only
//   screens (and the error handler's own window) turn that into dialogs.
//
// store::StoreError, derived from core::Error, is the table store's: its tables, indexes and
// journal, and the file interface it gives every layer (store/io: whole-file writes and
// copies), whose failures are StoreError(Io); the platform's file routines report the
// operating system's refusals the same way, so a caller handles a failed file once. Anything
// else that fails (a workbook that cannot hold its cells, a name missing from the program's
// own definitions, an export file that cannot be taken in) throws its own kind of
// core::Error, never a StoreError, so neither the handler nor a caller mistakes it for a
// failing table.
#include <stdexcept>
#include <string>

namespace wz::core {

class Error : public std::runtime_error {
public:
    // what() is "file: message", or the message alone when no file is concerned.
    Error(std::string file, const std::string& message)
        : std::runtime_error(file.empty() ? message : file + ": " + message),
          file_(std::move(file)) {}
    const std::string& file() const noexcept { return file_; }

private:
    std::string file_;
};

// A name the program looks up in its own definitions (a table of the schema, a field of a
// record layout, a summary value) that is not there: a broken invariant of the program.
class UnknownName : public Error {
public:
    using Error::Error;
};

} // namespace wz::core
