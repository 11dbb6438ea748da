#pragma once
// What long settlement work shows while it runs; a screen implements it with its wait window,
// tests with a recorder or nothing.
#include <string_view>

namespace wz::settlement {

class Progress {
public:
    virtual ~Progress() = default;
    // A wait window with a title and a text (the file being written).
    virtual void show(std::string_view title, std::string_view text) = 0;
    virtual void hide() = 0;
};

} // namespace wz::settlement
