#pragma once
// A commit hook that stops the process dead at the n-th step of a commit, for the crash tests
// that run the commit in a child process.
#include "core/store/io/journal.h"

#include <unistd.h>

namespace wz::test {

class DieAtStep : public store::CommitHooks {
public:
    explicit DieAtStep(int n) : n_(n) {}
    void step(const char*) override {
        if (++seen_ == n_) ::_exit(42);
    }
    int seen() const { return seen_; }

private:
    int n_;
    int seen_ = 0;
};

} // namespace wz::test
