#pragma once
// What long work shows while it runs, whichever subsystem does it: a wait window with a title
// and the step under way, or a bar of steps done. A screen implements what it shows (the rest
// stays empty); a test records it or passes nothing.
#include <cstddef>
#include <string_view>

namespace wz::core {

class Progress {
public:
    virtual ~Progress() = default;
    // A wait window with a title and a text (the file being written).
    virtual void show(std::string_view title, std::string_view text) {
        (void)title;
        (void)text;
    }
    virtual void hide() {}
    // `done` of `total` steps are finished (`total` 0 while it is not known yet, as in a read
    // of lines); called often, so it should be cheap.
    virtual void progress(size_t done, size_t total) {
        (void)done;
        (void)total;
    }
};

} // namespace wz::core
