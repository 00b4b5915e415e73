/*
 * Builds the help texts in layers: ResultMessage appends HelpForumSentence, which takes its
 * address from HelpForumAddress, so changing that one function updates both texts.
 */
#include "documents/Header_Settings.h"

#include "structures/Header_NwnData.h"

namespace vesk {

std::string HelpForumAddress() {
    return "https://forum.vesk-editor.org";
}
std::string HomePageAddress() {
    return "https://vesk-editor.org";
}
std::string AuthorContactAddress() {
    return "vesk@vesk-editor.org";
}

std::string HelpForumSentence() {
    return "For help, visit the official Vesk forums, at " + HelpForumAddress();
}

std::string ResultMessage(int resultCode) {
    return ResultText(resultCode) + "\r\r" + HelpForumSentence();
}

} // namespace vesk
