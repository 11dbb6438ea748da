#pragma once
// The file chooser of screen tests: answers from a script, in order, and keeps every request,
// installed while it lives. An unscripted choice is a cancel.
#include "core/ui/file_chooser.h"

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace wz::ui {

class ScriptedFileChooser : public FileChooser {
public:
    struct Request {
        std::string kind; // "open", "save", "folder"
        FileRequest request;
    };

    ScriptedFileChooser() { setFileChooser(this); }
    ~ScriptedFileChooser() override { setFileChooser(nullptr); }
    ScriptedFileChooser(const ScriptedFileChooser&) = delete;
    ScriptedFileChooser& operator=(const ScriptedFileChooser&) = delete;

    // The next choice answers with the path; cancel() makes it a cancel.
    void choose(std::filesystem::path p) { answers_.push_back(std::move(p)); }
    void cancel() { answers_.push_back(std::nullopt); }

    const std::vector<Request>& requests() const { return requests_; }

    std::optional<std::filesystem::path> openFile(QWidget*, const FileRequest& r) override {
        return answer("open", r);
    }
    std::optional<std::filesystem::path> saveFile(QWidget*, const FileRequest& r) override {
        return answer("save", r);
    }
    std::optional<std::filesystem::path> chooseFolder(QWidget*, const FileRequest& r) override {
        return answer("folder", r);
    }

private:
    std::optional<std::filesystem::path> answer(const char* kind, const FileRequest& r) {
        requests_.push_back({kind, r});
        if (answers_.empty()) return std::nullopt;
        auto a = answers_.front();
        answers_.pop_front();
        return a;
    }

    std::deque<std::optional<std::filesystem::path>> answers_;
    std::vector<Request> requests_;
};

} // namespace wz::ui
