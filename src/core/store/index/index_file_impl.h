#pragma once
// Pieces of IndexFile shared by its source files.
#include "core/store/index/index_file.h"
#include "core/store/index/index_node.h"
#include "core/store/store_error.h"

namespace wz::store::idx {

// Runs a read operation; when a page read saw the file change under it, re-reads the header
// and runs it again on the new state.
template <class F> auto IndexFile::retrying(F&& f) -> decltype(f()) {
    for (int attempt = 0;; ++attempt) {
        try {
            return f();
        } catch (const detail::ConcurrentChange&) {
            if (attempt >= 50)
                throw StoreError(ErrorCode::BadIndex, path_,
                                 "the index keeps changing while it is being read");
            refresh();
        }
    }
}

inline StoreError damagedPage(const std::string& path, uint32_t pgno, const std::string& what) {
    return StoreError(ErrorCode::BadIndex, path, "page " + std::to_string(pgno) + ": " + what);
}

} // namespace wz::store::idx
