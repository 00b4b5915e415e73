/*
 * Turns result codes into readable names for failing tests and ends the program when a fixture
 * step fails. ResultName does the lookup; PrintTo and MustSucceed both build their output on it.
 */
#include "ResultPrinter.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <ostream>

namespace vesk {

std::string ResultName(TResult code) {
    // Indexed by the code's number, so the order must follow the values of TResult:
    // ResultBadOffset is 8 and stands ninth. A name left out would shift those after it.
    static const char* const names[] = {
        "ResultUnknownError",  "ResultUnspecifiedError", "ResultGeneralError",
        "ResultUserCancelled", "ResultSucceeded",        "ResultFileNotFound",
        "ResultUnknownFormat", "ResultUnexpectedData",   "ResultBadOffset",
        "ResultInvalidType",   "ResultBadStructRef",     "ResultListTableOverflow",
        "ResultBadListEntry",  "ResultBadFieldIndex",    "ResultNoPlayerFound",
        "ResultTooLarge",      "ResultFileError",        "ResultTargetChanged",
        "ResultSelfReference"};
    // As an unsigned number a negative code becomes huge, so the one comparison covers both ends.
    // With 19 names, 19 is the first value printed as a number.
    const auto n = static_cast<std::size_t>(code);
    if (n >= std::size(names)) return "TResult(" + std::to_string(n) + ")";
    return names[n];
}

void MustSucceed(TResult code, const char* what) {
    if (code == ResultSucceeded) return;
    std::fprintf(stderr, "%s failed: %s (%s)\n", what, ResultName(code).c_str(),
                 ResultText(code).c_str());
    std::abort();
}

void PrintTo(TResult code, std::ostream* os) {
    *os << ResultName(code);
}

} // namespace vesk
