// Result codes as their names in failing tests ("ResultBadOffset", not 8), for GoogleTest
// (PrintTo) and Qt Test (toString), both found by argument-dependent lookup.
#pragma once

#include "structures/Header_NwnData.h"

#include <iosfwd>
#include <string>

#ifdef QT_TESTLIB_LIB
#include <QtCore/qbytearray.h>
#endif

namespace vesk {

/// A fixture's step that must succeed (bytes written, a file saved): a failure ends the run
/// with what failed, so that no test goes on with something that was never made.
void MustSucceed(TResult code, const char* what);

/// The code's own name; "TResult(N)" for a value outside the table.
std::string ResultName(TResult code);
/// GoogleTest's printer of a result code.
void PrintTo(TResult code, std::ostream* os);

#ifdef QT_TESTLIB_LIB
/// Qt Test's printer of a result code (QCOMPARE frees the text).
inline char* toString(TResult code) {
    return qstrdup(ResultName(code).c_str());
}
#endif

} // namespace vesk
