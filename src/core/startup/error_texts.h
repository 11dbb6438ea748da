#pragma once
// What a user reads about a failure: the table store's errors in Hungarian, one sentence for
// each kind a user can meet, with the file they concern; other failures as they say.
#include <exception>
#include <string>

namespace wz::store {
class StoreError;
}

namespace wz::core {

// The sentence alone, without the file.
std::string storeErrorSentence(const store::StoreError& e);
// The sentence, then the file in brackets when the error names one.
std::string storeErrorText(const store::StoreError& e);
// storeErrorText for a store error, what() for any other failure.
std::string failureText(const std::exception& e);

} // namespace wz::core
