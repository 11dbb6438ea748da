/*
 * Passes store errors on to the store's own wording; failureText finds them by their run-time
 * type, so a caller may catch plain std::exception.
 */
#include "core/startup/error_texts.h"

#include "core/store/store_error.h"
#include "core/store/store_error_text.h"

namespace wz::core {

std::string storeErrorSentence(const store::StoreError& e) {
    return store::errorSentence(e);
}

std::string storeErrorText(const store::StoreError& e) {
    return store::errorText(e);
}

std::string failureText(const std::exception& e) {
    if (auto* s = dynamic_cast<const store::StoreError*>(&e)) return storeErrorText(*s);
    return e.what();
}

} // namespace wz::core
