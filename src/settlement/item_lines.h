#pragma once
// The item records of a run as the lines of its settlement files, in order, all of one length.
// Past a small buffer they go to an unnamed temporary file, so a month of any size is held in
// bounded memory; the files are written from them in blocks. Copies share the lines (an
// append to a shared copy copies them first), so handing the output around costs nothing.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

namespace wz::settlement {

class ItemLines {
public:
    static constexpr size_t kDefaultBuffer = size_t(4) << 20;

    // `buffer`: the bytes kept in memory before they go to the temporary file (tests set it
    // small).
    explicit ItemLines(size_t buffer = kDefaultBuffer);
    ItemLines(std::initializer_list<std::string_view> lines);

    size_t size() const;
    bool empty() const { return size() == 0; }

    // Appends a line; every line has the length of the first (std::invalid_argument
    // otherwise). A temporary file that cannot be made or written throws StoreError(Io).
    void push_back(std::string_view line);
    // Line i (< size()).
    std::string operator[](size_t i) const;

    // The settlement file of lines [first, first + count) (clamped to the list): each line
    // with CR LF after it, then the byte 1A. Its size, and its bytes handed to `sink` in
    // blocks of at most a megabyte.
    uint64_t fileSize(size_t first = 0, size_t count = SIZE_MAX) const;
    void writeFile(size_t first, size_t count,
                   const std::function<void(std::string_view)>& sink) const;

    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = std::string;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string;
        const_iterator(const ItemLines* lines, size_t at) : lines_(lines), at_(at) {}
        std::string operator*() const { return (*lines_)[at_]; }
        const_iterator& operator++() {
            ++at_;
            return *this;
        }
        bool operator==(const const_iterator& o) const { return at_ == o.at_; }

    private:
        const ItemLines* lines_;
        size_t at_;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    struct Storage;
    std::shared_ptr<Storage> s_;
};

} // namespace wz::settlement
