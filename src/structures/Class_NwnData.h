// TNwnData: one ITP structure (the in-memory form of one GFF file) with its loader, writer,
// element paths, editing operations and XML dump. It knows GFF bytes only and keeps no name
// of a file or resource: where a structure comes from and goes to is the business of its
// package side (documents/ TNwnPackageData) and of the document that owns both.
#pragma once

#include "structures/Header_NwnClasses.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vesk {

class TChangeJournal; // structures/Class_ChangeJournal.h
namespace journal {
struct TRecord;
}

/// Gives the talk table's text of a STRREF value that has no text of its own; empty when
/// there is none.
using TXmlTalkText = std::string (*)(const TBicVariant& value);
/// The XML dump's source of talk-table texts (set while a game install is in use): such
/// values gain a talk="..." attribute. None, the default, leaves the dump as the file gives it.
void SetXmlTalkText(TXmlTalkText source);
/// The encoding the XML dump's declaration names: the code page its texts' bytes are in
/// ("windows-1252" unless set; "UTF-8" where the caller converts them).
void SetXmlDeclaredEncoding(const std::string& name);
const std::string& XmlDeclaredEncoding();

class TNwnData {
public:
    /// Deepest nesting of Entries a load accepts; deeper files answer ResultBadOffset.
    static constexpr int MaxNestingDepth = 1000;

    TNwnData();
    ~TNwnData();
    TNwnData(const TNwnData&) = delete;
    TNwnData& operator=(const TNwnData&) = delete;

    bool Loaded = false;
    std::string Signature;
    std::string Version;
    std::vector<std::string> Labels;
    TBicEntryList Entries{this};
    TBicElementList Elements{this};
    TBicListList Lists{this};
    std::string LogFileName;
    std::uint8_t LogLevel = 0;
    /// The last load's log (LogLevel above 0) when there is no LogFileName to write it to, or
    /// when that file could not be written (which fails no load).
    std::string LoadLog;

    /// The one Element answered by lookups that find nothing; never changed.
    TBicElement* NullElement() { return &FNullElement; }
    /// Entries.FindByIndex(0).
    TBicEntry* RootEntry();

    // ---- Loader and load log ----
    /// Reads the GFF bytes of the whole stream into the tables (callers clear first). Raises
    /// nothing: more than the tables or the memory hold is ResultGeneralError.
    [[nodiscard]] TResult LoadStructure(TMemoryStream* stream);
    /// Reads one Element's value at the stream position; the caller owns the result.
    std::unique_ptr<TBicVariant> ReadValue(TMemoryStream& stream, std::uint8_t type,
                                           std::int32_t varDataOffset);

    // ---- Writer ----
    /// Writes the structure (or the subtree below TopEntry) as GFF bytes at the stream's
    /// position. A given signature or version replaces the structure's own for good. Answers
    /// ResultTooLarge past what the format's offsets reach and ResultSelfReference for an Entry
    /// that holds itself (made by hand), having written nothing.
    [[nodiscard]] TResult WriteStructure(TMemoryStream* stream, TBicEntry* topEntry = nullptr,
                                         const std::string& signature = {},
                                         const std::string& version = {});

    // ---- Paths ----
    /// The Element a path names, or NullElement.
    TBicElement* FindElement(const std::string& path);
    /// The Element one step names below the current Element (none: the root); none if absent.
    TBicElement* FindStep(const std::string& step, TBicElement* current);
    /// Whether any label of the structure equals the (lower-case) label.
    bool HasLabel(const std::string& lowerLabel) const;

    // ---- Editing ----
    /// Empties the tables and labels; Signature, Version and the log stay.
    void Clear();
    /// Clear, the given signature and version, one empty root Entry; counts as loaded.
    void NewStructure(const std::string& signature, const std::string& version);
    /// One label per Element of the table, in table order; each LabelIndex its own.
    void RebuildLabels();
    /// Numbers Entries and Elements in writing order from root (none: the first Entry).
    void Renumber(TBicEntry* root = nullptr);
    /// The renumbering that edits leave pending, done once: writes, dumps and FindByIndex do
    /// it themselves; whoever reads Index numbers after an edit calls it first.
    void EnsureNumbers() {
        if (NumbersStale) Renumber(nullptr);
    }
    /// Whether an edit left the Index numbers to be renumbered.
    bool NumbersPending() const { return NumbersStale; }
    /// Adds a copy of a valid template with an Owner; answers it, or NullElement.
    TBicElement* AddElement(TBicElement* templ);
    /// A deep copy (nested Entry and List included) appended to the source's Owner.
    TBicElement* CopyElement(TBicElement* source);
    /// Deletes a valid Element with everything below it; may drop an Entry left empty.
    void DeleteElement(TBicElement* e, bool renumber, bool dropEmptyEntry);
    /// Adds a copy of the template (shared Elements) to the table and its List; renumbers.
    TBicEntry* AddEntry(TBicEntry* templ);
    /// A deep copy of an Entry of this or another structure, appended to its ParentList.
    TBicEntry* CopyEntry(TBicEntry* source);
    /// A deep copy of an Entry of this or another structure, appended to List with Code.
    TBicEntry* CopyEntryInto(TBicEntry* source, TBicList* list, std::uint32_t code);
    /// Replaces the target's Code and Elements with copies of the source's; keeps its place.
    TBicEntry* ReplaceEntry(TBicEntry* target, TBicEntry* source);
    /// Takes an Entry out of the table and its List; its Elements stay without Owner.
    void RemoveEntry(TBicEntry* e);
    /// Deletes an Entry with everything below it (the root is emptied, not dropped).
    void DeleteEntry(TBicEntry* e);
    /// Deletes everything inside a CAPREF's nested Entry; the Entry stays.
    void ClearStruct(TBicElement* capref);
    /// Adds a copy of a template whose OwnerElement is valid, and links it to that Element.
    TBicList* AddList(TBicList* templ);
    /// Deletes every Entry of the List with everything below them.
    void ClearList(TBicList* list);

    // ---- XML dump ----
    /// The dump handed to Sink in pieces of about a megabyte, in order (what an XML file holds).
    void XmlPieces(const std::function<void(std::string_view)>& sink, TBicEntry* topEntry = nullptr,
                   const std::string& signature = {}, const std::string& version = {});
    /// The dump as bytes.
    std::string XmlText(TBicEntry* topEntry = nullptr, const std::string& signature = {},
                        const std::string& version = {});

    // ---- Undo history (Class_ChangeJournal.h) ----
    /// Starts (true) or ends and forgets (false) the undo history. A structure keeps none until
    /// asked: an open document does; a tool's or a picker's structure needs none.
    void KeepHistory(bool keep);
    /// The history; none when the structure keeps none.
    TChangeJournal* History() const { return Journal.get(); }
    /// Keeps at most Steps steps to undo (0: every step); steps past it go at once, oldest
    /// first, and so does the oldest whenever a new step passes it. Steps undone stay for a
    /// redo. Kept for a history started later.
    void LimitHistory(std::size_t steps);
    /// Opens a step (TEditStep does it for a scope): every edit until the matching EndStep of
    /// the outermost one is one step. A merging step that changes only the one value the step
    /// before changed, itself a merging step, joins it (typing into a box is one step).
    void BeginStep(bool merge = false);
    /// Closes a step. A step that changed nothing (values set to what they were) is dropped.
    void EndStep() noexcept;
    /// Closes the innermost open step and undoes what it recorded since it opened, leaving
    /// no trace in the history (a Finish that failed, a wizard cancelled). False without a
    /// history or an open step: nothing was undone.
    bool CancelStep();
    /// Undoes the last step applied; false when there is none or a step is open.
    bool Undo();
    /// Applies the last step undone again; false when there is none or a step is open.
    bool Redo();
    /// Who changes an Element's value, label or type by hand says so first, so that the step
    /// keeps what it was (the path setters and the editing operations do it themselves).
    void WillChange(TBicElement* e);
    /// As above, for an Entry's Code.
    void WillChange(TBicEntry* e);
    /// As above, for Signature and Version.
    void WillChangeHeader();

    // ---- Holding area (objects taken out of a table, freed at Clear) ----
    /// Keeps an Element alive until Clear or destruction.
    void Hold(std::unique_ptr<TBicElement> e);
    /// Keeps an Entry alive until Clear or destruction.
    void Hold(std::unique_ptr<TBicEntry> e);

private:
    TBicElement FNullElement;
    std::unique_ptr<TChangeJournal> Journal;
    std::size_t HistoryLimit = 0; // LimitHistory's, kept for a history started later
    // The journal while a step is open; none otherwise (or without a history).
    TChangeJournal* Recording() const;
    // What the primitive edits tell the open step (J is Recording()).
    void NoteAdded(TChangeJournal* j, TBicElement* e);
    void NoteAdded(TChangeJournal* j, TBicEntry* e);
    void NoteRemoved(TChangeJournal* j, TBicElement* e);
    void NoteRemoved(TChangeJournal* j, TBicEntry* e);
    void NoteLink(TChangeJournal* j, TBicEntry* owner, TBicElement* e, int at, bool added);
    void NoteLink(TChangeJournal* j, TBicList* list, TBicEntry* e, int at, bool added);
    void ApplyStep(bool undo);
    // Drops the oldest applied steps past the limit.
    void DropOldSteps();
    // Drops the steps undone (a new step came).
    void ForgetRedo();
    // Lets go of what the objects a dropped step took out (Applied: it was applied; else it
    // was undone, and took out what it made) held: nothing can put them back.
    void ReleaseDropped(std::vector<journal::TRecord>& records, bool applied);
    // Undoes (or does again) Records from position From on; answers whether any moved an
    // Element or Entry.
    bool ApplyRecords(std::vector<journal::TRecord>& records, std::size_t from, bool undo);
    std::vector<std::unique_ptr<TBicElement>> HeldElements;
    std::vector<std::unique_ptr<TBicEntry>> HeldEntries;

    // Lower-cased label -> first position in Labels; rebuilt when Labels changes size.
    mutable std::unordered_map<std::string, std::int32_t> LabelLookup;
    mutable std::size_t LabelLookupSize = 0;
    mutable bool LabelLookupValid = false;
    std::int32_t FindLabel(const std::string& lowerLabel) const;
    void AppendLabel(const std::string& label);

    // Edits renumber lazily: they set this, and the numbers are made once when next needed.
    bool NumbersStale = false;
    void NumbersChanged() { NumbersStale = true; }

    // Deletions mark the Entries they empty or remove, then sweep the tables once.
    std::uint32_t MarkGeneration = 0;
    struct TDeletion;
    void BeginDeletion(TDeletion& d);
    void MarkSubtree(TDeletion& d, TBicEntry* start, bool removeStart);
    void MarkClearedList(TDeletion& d, TBicList* list);
    void Sweep(TDeletion& d, TBicElement* target);
    bool IsEmptied(const TBicEntry* e) const;
    bool IsRemoved(const TBicEntry* e) const;

    int CopyDepth = 0;
    /// Longest chain of nested Entries any walk may meet before it must be a cycle.
    std::size_t WalkLimit() const;

    // With an arena the value's texts are kept there (a load); without, on the heap.
    bool ReadValueInto(TMemoryStream& stream, std::uint8_t type, std::int64_t varDataOffset,
                       TBicVariant& value, detail::TArena* arena = nullptr);
    friend struct TLoader;
    friend struct TWriter;
};

/// One undo step for a scope: every edit of the structure until the scope ends.
class TEditStep {
public:
    explicit TEditStep(TNwnData& data, bool merge = false) : Data(data) { Data.BeginStep(merge); }
    ~TEditStep() { Data.EndStep(); }
    TEditStep(const TEditStep&) = delete;
    TEditStep& operator=(const TEditStep&) = delete;

private:
    TNwnData& Data;
};

/// The Element of Entry labelled Label, letter case aside, other than Except; none when the
/// label is free there. The labels of one Entry differ, so whatever adds or renames an Element
/// asks first.
TBicElement* ElementLabelled(const TBicEntry* entry, std::string_view label,
                             const TBicElement* except = nullptr);

} // namespace vesk
