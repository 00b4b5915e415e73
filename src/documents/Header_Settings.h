// The program's own addresses, shown in messages, new-package descriptions, the about box and
// the template tags. Kept in one place so that they change together.
#pragma once

#include "structures/Header_NwnData.h"

#include <string>

namespace vesk {

/// Address of the help forum named in load and save error messages.
std::string HelpForumAddress();
/// Address of the program's home page.
std::string HomePageAddress();
/// The author's contact address.
std::string AuthorContactAddress();

/// "For help, visit the official Vesk forums, at " followed by the forum address.
std::string HelpForumSentence();
/// The message for a failed load or save: the result's text, two line breaks and the help
/// sentence.
std::string ResultMessage(int resultCode);
inline std::string ResultMessage(TResult result) {
    return ResultMessage(static_cast<int>(result));
}

} // namespace vesk
