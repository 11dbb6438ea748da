#pragma once
// The table store's errors as a user reads them: one Hungarian sentence for each kind a user
// can meet. The store's own messages stay technical (they name offsets and values) and are for
// the service engineer; every screen, the console and the statement language show these.
#include "core/store/store_error.h"

#include <string>

namespace wz::store {

// The sentence alone, without the file.
std::string errorSentence(const StoreError& e);
// The sentence, then the file in brackets when the error names one.
std::string errorText(const StoreError& e);

} // namespace wz::store
