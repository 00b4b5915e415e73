// The template expander: fills "%{tag}%" tags in a text (a task page, or one request of the
// task pad) with values of the loaded structure, and performs the writes of "itp" blocks.
//
// A tag is a built-in value ("vesk:race", "vesk:lawfulchaotic", "vesk:lists/..."), an element
// path ("FirstName", "ClassList:Class[0]", "ClassList#" for a List's count) or a block
// "%{itp:Path[,langspec=k]}%value%{/itp}%" that writes value into the Element the path names.
// "%{last:Path}%" is shown after the writes, so it sees their result. The expansion runs in
// three passes: the first evaluates reads from the innermost and last tag outwards and keeps
// blocks and "last:" tags (rewritten between bytes 2 and 3), the second performs and removes
// the blocks, the third evaluates the "last:" tags.
//
// Values never become tags. A value read from the structure may hold a marker, bytes 2 or 3
// or a whole "itp" block (a Description can hold anything); while the passes run every value
// sits in the text in an encoded form that holds no marker and no control byte of the passes,
// and is decoded only at the end (or where it becomes part of an enclosing tag's path or of a
// block's value). So a value is never expanded again, no value can start a write, and the
// first pass ends: each round removes one start marker for good.
#pragma once

#include "structures/Class_NwnData.h"

#include <string>

namespace vesk {

/// The marker pair the main program passes: start and end separated by one space.
inline constexpr const char* TemplateMarkers = "%{ }%";

/// How values read from the structure enter the result.
enum class TValueEscape {
    None, ///< as they are
    Html, ///< with & < > " ' written as HTML entities (the task pad's pages)
};

/// Expands every tag of Text against Data (which becomes the current structure). Markers
/// names the start and end marker separated by one space; markers holding control bytes
/// leave the text as it is. Built-in comments ("<!-- Unknown macro: ... -->") stay markup.
std::string ExpandTemplate(TNwnData& data, const std::string& text, const std::string& markers,
                           TValueEscape escape = TValueEscape::None);
/// The value of one tag against the current structure (case of the tag ignored).
std::string EvaluateTag(const std::string& tag);
/// The tag after the last Open of Text up to the first Close after it; empty when there is
/// no Open, nothing follows it or no Close follows it.
std::string FindLastTag(const std::string& text, const std::string& open, const std::string& close);
/// Finds the first kept "itp" or "itp-macro" block (between bytes 2 and 3), performs its write
/// on the current structure and answers the block's text for the caller to remove; empty
/// when there is none.
std::string TakeItpBlock(const std::string& text);

/// Sets the structure the tags read and write (none: no structure).
void SetCurrentStructure(TNwnData* data);
/// The structure the tags read and write; none before the first expansion.
TNwnData* CurrentStructure();

} // namespace vesk
