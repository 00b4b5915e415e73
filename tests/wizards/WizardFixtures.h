// A character loaded from the samples folder for the wizards' tests, with the scripted
// interface that answers the wizards' questions, and the checks every Finish must pass: the
// totals equal the sums of the level history, and the file saves and loads back unchanged.
#pragma once

#include "ResultPrinter.h"
#include "character/Class_NwnPC.h"
#include "character/Class_VeskLists.h"
#include "character/Header_NwnDataHL_Rules.h"
#include "documents/ScriptedUI.h"
#include "structures/Header_NwnData.h"
#include "structures/Header_NwnDataHL.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace vesk::test {

inline std::string At(const std::string& path, int i) {
    return path + "[" + std::to_string(i) + "]";
}

inline std::string SamplePath(const char* name) {
    return std::string(VESK_SAMPLES_DIR) + "/" + name;
}

inline bool HaveSample(const char* name) {
    return QFileInfo::exists(QString::fromStdString(SamplePath(name)));
}

/// The main window's character, lookup lists and interface, without the window.
struct TWizardCharacter {
    TScriptedUI UI;
    TNwnPC PC{&UI};
    TVeskLists Lists{std::string(VESK_DATA_DIR) + "/Lists.vesk.xml"};
    QTemporaryDir Folder;

    TWizardCharacter() {
        // The rules read the Toughness feat from the program folder's lists.
        SetProgramFolderPath(std::string(VESK_DATA_DIR) + "/");
        PC.LoadLogLevel = 0;
    }
    /// Opens a sample; false when it is not there.
    bool Open(const char* name) {
        if (!HaveSample(name)) return false;
        return PC.OpenCharacter(SamplePath(name));
    }
    TNwnData& Data() { return PC.Data(); }
    /// A file name in the test's own folder.
    std::string File(const char* name) const {
        return QDir(Folder.path()).filePath(QString::fromLatin1(name)).toStdString();
    }
};

/// The whole structure as the bytes the writer makes of it, to compare two states (the XML
/// dump would differ in the block offsets of Lists not yet written).
inline std::string Dump(TNwnData& data) {
    const std::string signature = data.Signature, version = data.Version;
    TMemoryStream stream;
    MustSucceed(data.WriteStructure(&stream), "writing the structure");
    data.Signature = signature;
    data.Version = version;
    return signature + version + std::string(stream.View().begin(), stream.View().end());
}

/// The XML dump of the structure as written and read again (a List made in memory has no
/// block offset until it is written).
inline std::string XmlAfterWrite(TNwnData& d) {
    const std::string signature = d.Signature, version = d.Version;
    TMemoryStream written;
    MustSucceed(d.WriteStructure(&written, nullptr, signature, version), "writing the structure");
    d.Signature = signature;
    d.Version = version;
    TNwnData again;
    TNwnPackageData againFile(again);
    again.LogLevel = 0;
    if (againFile.LoadFromStream(written) != ResultSucceeded) return "not loaded";
    return again.XmlText();
}

/// Values of one field in every Entry of a List, in order.
inline std::vector<int> Column(TNwnData& d, const std::string& list, const std::string& field) {
    std::vector<int> out;
    const int n = GetListCount(d, list);
    for (int i = 0; i < n; ++i)
        out.push_back(GetElementInt(d, At(list + ":" + field, i)));
    return out;
}

/// Empty when ClassList's levels add up to the number of levels; else what differs.
inline std::string ClassLevelsAgainstHistory(TNwnData& d) {
    const int levels = LevelCount(d);
    int classLevels = 0;
    for (int level : Column(d, "ClassList", "ClassLevel"))
        classLevels += level;
    if (classLevels == levels) return {};
    return "class levels " + std::to_string(classLevels) + " for " + std::to_string(levels) +
           " levels";
}

/// Empty when the totals are the sums of the level history (as a history made from them is);
/// else what differs.
inline std::string HistoryHoldsTheTotals(TNwnData& d) {
    const int levels = LevelCount(d);
    const int skills = GetListCount(d, "SkillList");
    for (int s = 0; s < skills; ++s) {
        int sum = 0;
        for (int n = 0; n < levels; ++n)
            sum += std::max(0, GetElementInt(d, At(At("LvlStatList:SkillList", n) + ":Rank", s)));
        if (GetElementInt(d, At("SkillList:Rank", s)) != sum)
            return "skill " + std::to_string(s) + " ranks";
    }
    std::vector<int> feats;
    for (int n = 0; n < levels; ++n)
        for (int feat : Column(d, At("LvlStatList:FeatList", n), "Feat"))
            feats.push_back(feat);
    if (Column(d, "FeatList", "Feat") != feats) return "feats";
    return ClassLevelsAgainstHistory(d);
}

/// The totals a Finish moves, to compare what they were with what they became.
struct TTotals {
    std::vector<int> Ranks, Feats;
    int Max = 0, HitPoints = 0;
    bool operator==(const TTotals&) const = default;
};

inline TTotals TotalsOf(TNwnData& d) {
    return {Column(d, "SkillList", "Rank"), Column(d, "FeatList", "Feat"),
            GetElementInt(d, "MaxHitPoints"), GetElementInt(d, "HitPoints")};
}

inline char* toString(const TTotals& t) {
    std::string s = "ranks";
    for (int r : t.Ranks)
        s += " " + std::to_string(r);
    s += "; feats";
    for (int f : t.Feats)
        s += " " + std::to_string(f);
    s += "; max " + std::to_string(t.Max) + "; hit points " + std::to_string(t.HitPoints);
    return qstrdup(s.c_str());
}

/// Saves the character as an ITP file and loads it again; the reloaded structure's text.
inline std::string SavedAndReloaded(TWizardCharacter& c, const char* name) {
    const std::string file = c.File(name);
    if (!c.PC.Document.SaveAs(false, nullptr, {}, {}, TSaveTarget::File, file)) return "not saved";
    TNwnData again;
    TNwnPackageData againFile(again);
    again.LogLevel = 0;
    if (againFile.LoadFromFile(file) != ResultSucceeded) return "not loaded";
    return Dump(again);
}

} // namespace vesk::test
