// TNwnData: one ITP structure (the in-memory form of one GFF file) with its loader, writer,
// element paths, editing operations and XML dump; the package side (loading from files and
// packages, the save targets) is implemented under documents/.
#pragma once

#include "structures/Header_NwnClasses.h"

#include <memory>
#include <string>
#include <vector>

namespace vesk {

class TUserInterface; // documents/TUserInterface.h: the dialogs the flows ask

class TNwnData {
public:
    TNwnData();
    ~TNwnData();
    TNwnData(const TNwnData&) = delete;
    TNwnData& operator=(const TNwnData&) = delete;

    std::string FileName;
    std::string ResName;
    std::string ResTypeText;
    bool Loaded = false;
    std::string Signature;
    std::string Version;
    std::vector<std::string> Labels;
    TBicEntryList Entries{this};
    TBicElementList Elements{this};
    TBicListList Lists{this};
    std::string LogFileName;
    std::uint8_t LogLevel = 0;
    /// The dialogs of the package side (resource pickers); none answers as a cancel.
    TUserInterface* UI = nullptr;

    /// The one Element answered by lookups that find nothing; never changed.
    TBicElement* NullElement() { return &FNullElement; }
    /// Entries.FindByIndex(0).
    TBicEntry* RootEntry();

    // ---- Loader and load log ----
    /// Reads the GFF bytes of the whole stream into the tables (callers clear first).
    TResult LoadStructure(TMemoryStream* stream);
    /// Reads one Element's value at the stream position; the caller owns the result.
    std::unique_ptr<TBicVariant> ReadValue(TMemoryStream& stream, std::uint8_t type,
                                           std::int32_t varDataOffset);

    // ---- Writer ----
    /// Writes the structure (or the subtree below TopEntry) as GFF bytes at the stream's
    /// position. A given signature or version replaces the structure's own for good.
    void WriteStructure(TMemoryStream* stream, TBicEntry* topEntry = nullptr,
                        const std::string& signature = {}, const std::string& version = {});

    // ---- Paths ----
    /// The Element a path names, or NullElement.
    TBicElement* FindElement(const std::string& path);
    TBicElement* FindStep(const std::string& step, TBicElement* current);
    /// Whether any label of the structure equals the (lower-case) label.
    bool HasLabel(const std::string& lowerLabel) const;

    // ---- Editing ----
    void Clear();
    void RebuildLabels();
    void Renumber(TBicEntry* root = nullptr);
    TBicElement* AddElement(TBicElement* templ);
    TBicElement* CopyElement(TBicElement* source);
    void DeleteElement(TBicElement* e, bool renumber, bool dropEmptyEntry);
    TBicEntry* AddEntry(TBicEntry* templ);
    TBicEntry* CopyEntry(TBicEntry* source);
    TBicEntry* ReplaceEntry(TBicEntry* target, TBicEntry* source);
    void RemoveEntry(TBicEntry* e);
    void DeleteEntry(TBicEntry* e);
    void ClearStruct(TBicElement* capref);
    TBicList* AddList(TBicList* templ);
    void ClearList(TBicList* list);

    // ---- XML dump ----
    /// Writes the readable XML dump (replacing the file atomically); nothing for an empty name.
    void SaveXml(const std::string& fileName, TBicEntry* topEntry = nullptr,
                 const std::string& signature = {}, const std::string& version = {});
    /// The dump as bytes (what SaveXml stores).
    std::string XmlText(TBicEntry* topEntry = nullptr, const std::string& signature = {},
                        const std::string& version = {});

    // ---- Package side (documents/) ----
    TResult LoadFromFile(const std::string& fileName);
    TResult LoadFromStream(TMemoryStream& stream);
    TResult LoadFromPackage(TMemoryStream& stream);
    void SaveToStream(TMemoryStream* stream, TBicEntry* topEntry = nullptr,
                      const std::string& signature = {}, const std::string& version = {});
    void SaveToItpFile(const std::string& fileName, TBicEntry* topEntry = nullptr,
                       const std::string& signature = {}, const std::string& version = {});
    void SaveDocument(const std::string& fileName, TBicEntry* topEntry = nullptr,
                      const std::string& signature = {}, const std::string& version = {});
    void SaveIntoPackage(const std::string& fileName, std::string resName, std::int32_t resType,
                         TBicEntry* topEntry = nullptr, const std::string& signature = {},
                         const std::string& version = {});
    /// Saves TopEntry (none: the first Entry) into a List of another file, asking the user
    /// for the List or the Entry to replace.
    void SaveIntoList(const std::string& fileName, TBicEntry* topEntry = nullptr,
                      const std::string& signature = {}, const std::string& version = {});
    static void WritePackageHeader(TMemoryStream& stream, const std::string& typeAndVersion,
                                   std::int32_t descriptionStrRef,
                                   const std::string& description);
    void NewStructure(const std::string& signature, const std::string& version);

    // ---- Holding area (objects taken out of a table, freed at Clear) ----
    void Hold(std::unique_ptr<TBicElement> e);
    void Hold(std::unique_ptr<TBicEntry> e);

private:
    TBicElement FNullElement;
    std::vector<std::unique_ptr<TBicElement>> HeldElements;
    std::vector<std::unique_ptr<TBicEntry>> HeldEntries;
};

} // namespace vesk
