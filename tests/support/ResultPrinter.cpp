#include "ResultPrinter.h"

#include <iterator>
#include <ostream>

namespace vesk {

std::string ResultName(TResult code) {
    static const char* const names[] = {
        "ResultUnknownError",  "ResultUnspecifiedError", "ResultGeneralError",
        "ResultUserCancelled", "ResultSucceeded",        "ResultFileNotFound",
        "ResultUnknownFormat", "ResultUnexpectedData",   "ResultBadOffset",
        "ResultInvalidType",   "ResultBadStructRef",     "ResultListTableOverflow",
        "ResultBadListEntry",  "ResultBadFieldIndex",    "ResultNoPlayerFound",
        "ResultTooLarge"};
    const auto n = static_cast<std::size_t>(code);
    if (n >= std::size(names)) return "TResult(" + std::to_string(n) + ")";
    return names[n];
}

void PrintTo(TResult code, std::ostream* os) {
    *os << ResultName(code);
}

} // namespace vesk
