#pragma once
// Boxes kept back while a job holds locks that other workstations wait for: a box waits for
// the user, and the locks must not wait with it. The job shows them once it has let go.
#include "core/rules/messages.h"

#include <string>
#include <vector>

namespace wz::service {

class DeferredMessages : public core::Messages {
public:
    explicit DeferredMessages(core::Messages& target) : target_(target) {}

    void error(std::string_view text, std::string_view title) override {
        kept_.push_back({Kind::Error, std::string(text), std::string(title)});
    }
    void warning(std::string_view text, std::string_view title) override {
        kept_.push_back({Kind::Warning, std::string(text), std::string(title)});
    }
    void information(std::string_view text, std::string_view title) override {
        kept_.push_back({Kind::Information, std::string(text), std::string(title)});
    }
    // A question cannot wait for its answer: it goes to the user at once.
    bool question(std::string_view text, std::string_view title, Answer a) override {
        flush();
        return target_.question(text, title, a);
    }
    bool yesNoWarning(std::string_view text, std::string_view title) override {
        flush();
        return target_.yesNoWarning(text, title);
    }

    // Shows what was kept, in order.
    void flush() {
        std::vector<Kept> kept;
        kept.swap(kept_);
        for (const Kept& k : kept) {
            switch (k.kind) {
            case Kind::Error:
                target_.error(k.text, k.title);
                break;
            case Kind::Warning:
                target_.warning(k.text, k.title);
                break;
            case Kind::Information:
                target_.information(k.text, k.title);
                break;
            }
        }
    }

private:
    enum class Kind { Error, Warning, Information };
    struct Kept {
        Kind kind;
        std::string text, title;
    };
    core::Messages& target_;
    std::vector<Kept> kept_;
};

} // namespace wz::service
