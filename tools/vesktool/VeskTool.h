// vesktool: the command-line companion of the core. Each Commands_*.cpp file registers its
// commands at static-initialisation time; main() looks a command up by name and runs it.
#pragma once

#include "structures/Header_NwnData.h"

#include <string>
#include <string_view>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define VESK_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VESK_LEAK_CHECKED 1
#endif
#endif
#if VESK_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

namespace vesk {
class TNwnData;
class TMemoryStream;
} // namespace vesk

namespace vesk::tool {

/// One command: its name, a usage line for bad arguments, and the function that runs it
/// with the arguments after the command name; the answer is the exit status.
struct TToolCommand {
    const char* Name;
    const char* Usage;
    int (*Run)(const std::vector<std::string>& args);
};

/// Every registered command, in registration order.
std::vector<TToolCommand>& Commands();

/// Registers a command when its static instance is constructed.
struct TRegister {
    explicit TRegister(TToolCommand c) { Commands().push_back(c); }
};

int Fail(const std::string& message); // prints to stderr, answers a non-zero status

/// Takes the install options (--root, --user, --lang, --hak, --module) out of Args; when a
/// game folder is given or NWN_ROOT is set, opens that install and makes it the program's.
/// False with Error when the options are wrong or the install does not open.
bool TakeInstallOptions(std::vector<std::string>& args, std::string& error);

/// Takes --codepage N (1250, 1251, 1252, "windows-1252", ...) out of Args and makes it the
/// code page texts are read in; without it, the "Code Page" of the user's Vesk.ini, else
/// windows-1252. False with Error for a code page we have no table of.
bool TakeCodePageOption(std::vector<std::string>& args, std::string& error);
/// True when no byte is above 0x7F: the text is the same in every code page and in UTF-8.
bool IsAscii(std::string_view bytes);
/// Code-page bytes of a structure as UTF-8, for printing.
std::string Utf8Text(std::string_view bytes);

/// What a failed load or save says: the system's words when there are some, else the
/// result's text.
inline std::string ResultWords(TResult result, const std::string& errorText) {
    return errorText.empty() ? ResultText(result) : errorText;
}

/// Reads a loose structure file (GFF, or the JSON form when it starts with "{"); an empty
/// answer means success, else the reason.
std::string LoadStructureFile(const std::string& fileName, TNwnData& data, TMemoryStream& stream);

/// A new object that lives until the process ends. A command's large data (a structure of a
/// million Elements, the index of a big package) is left to the system, which takes the
/// memory back at once when the process ends, instead of being freed piece by piece.
/// Under the leak checker it is marked as meant to outlive the run, with all it reaches.
template <class T> T& UntilExit() {
    T* object = new T();
#if VESK_LEAK_CHECKED
    __lsan_ignore_object(object);
#endif
    return *object;
}

} // namespace vesk::tool
