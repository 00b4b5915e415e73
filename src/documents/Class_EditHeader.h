// Data of "Vesk is in your head", the dialog that edits the four-character signature and
// version written into the output. Both fields take exactly four characters of any kind; the
// dialog has only "&OK", so whatever is in the fields when it closes is the answer.
#pragma once

#include <string>

namespace vesk {

class TEditHeader {
public:
    static constexpr const char* Caption = "Vesk is in your head";
    static constexpr const char* Explanation =
        "If you want the output file to be recognized as a different file type, enter a new "
        "Header below. Otherwise, click OK to continue.";
    static constexpr const char* SignatureLabel = "Signature:";
    static constexpr const char* VersionLabel = "Version:";
    /// Edit mask of both fields: four characters of any kind, blanks shown as "_".
    static constexpr const char* EditMask = "CCCC;1;_";
    static constexpr int MaxLength = 4;

    TEditHeader() = default;
    TEditHeader(const TEditHeader&) = delete;
    TEditHeader& operator=(const TEditHeader&) = delete;

    std::string Signature; // emSig
    std::string Version;   // emVer
};

} // namespace vesk
