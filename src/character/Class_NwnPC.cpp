#include "character/Class_NwnPC.h"

#include "character/Header_NwnDataHL_Rules.h"
#include "structures/Class_NwnData.h"
#include "structures/Header_NwnData.h"
#include "structures/Header_NwnDataHL.h"

namespace vesk {

namespace {

// At("ClassList:Class", 1) gives "ClassList:Class[1]". The index is not checked here; callers keep
// it at 0 or above.
std::string At(const std::string& path, int i) {
    return path + "[" + std::to_string(i) + "]";
}

} // namespace

TStructureSnapshot::TStructureSnapshot(TNwnData& data)
    : Data(data), WasLoaded(data.Loaded), Signature(data.Signature), Version(data.Version) {
    if (!WasLoaded) return;
    if (Data.History()) {
        Data.BeginStep();
        Stepped = true;
        return;
    }
    TMemoryStream stream;
    if (Data.WriteStructure(&stream) != ResultSucceeded) return; // nothing to go back to
    Bytes.assign(stream.View().begin(), stream.View().end());
    Kept = true;
    // The writer may store a fall-back signature; the snapshot keeps the structure's own.
    Data.Signature = Signature;
    Data.Version = Version;
}

TStructureSnapshot::~TStructureSnapshot() {
    if (Stepped) Data.EndStep();
}

void TStructureSnapshot::Restore() {
    if (Stepped) {
        // The step's own records undone: what the change touched, not the structure.
        Stepped = false;
        (void)Data.CancelStep();
    } else if (WasLoaded && !Kept) {
        return; // the structure could not be written: there is nothing to go back to
    } else {
        Data.Clear();
        if (WasLoaded) {
            TMemoryStream stream(Bytes);
            // A restore is no load of the user's: it writes no log. The bytes are the
            // writer's own from the snapshot, so the load has nothing to refuse.
            const std::uint8_t level = Data.LogLevel;
            Data.LogLevel = 0;
            (void)Data.LoadStructure(&stream);
            Data.LogLevel = level;
        }
    }
    Data.Loaded = WasLoaded;
    Data.Signature = Signature;
    Data.Version = Version;
}

TNwnPC::TNwnPC(TUserInterface* ui, bool ownerIsForm) : Document(ui, ownerIsForm) {}

TNwnPC::~TNwnPC() = default;

// The next Lists() call builds the lists anew; references taken from it earlier are dangling after
// this.
void TNwnPC::ReloadLists() {
    FLists.reset();
}

TVeskLists& TNwnPC::Lists() {
    // Made on first use, so that the program folder set at start-up is the one read.
    if (!FLists) FLists = std::make_unique<TVeskLists>();
    return *FLists;
}

std::int32_t TNwnPC::GetInt(const std::string& path) {
    return GetElementInt(Data(), path);
}

std::string TNwnPC::GetText(const std::string& path) {
    return GetElementText(Data(), path);
}

int TNwnPC::ListCount(const std::string& path) {
    return GetListCount(Data(), path);
}

void TNwnPC::SetInt(const std::string& path, std::int32_t value) {
    UpdateElementInt(Data(), path, value);
}

bool TNwnPC::OpenCharacter(const std::string& fileName) {
    // Closing comes first and the log settings go in before Open, so the load already runs with
    // them.
    Document.Close();
    Data().LogFileName = LoadLogName;
    Data().LogLevel = LoadLogLevel;
    return Document.Open(fileName, true);
}

bool TNwnPC::SaveCharacter(const std::string& fileName) {
    // A given name has no dialog to choose the target: it is saved as an ITP file.
    return Document.SaveAs(false, nullptr, {}, {},
                           fileName.empty() ? TSaveTarget::None : TSaveTarget::File, fileName);
}

std::int32_t TNwnPC::HitPoints() {
    const std::int32_t current = GetInt("CurrentHitPoints");
    return current >= 0 || ElementExists(Data(), "CurrentHitPoints") ? current
                                                                     : GetInt("PregameCurrent");
}

void TNwnPC::SetHitPoints(std::int32_t v) {
    // "HitPoints" is the base maximum the level rolls make: a current value never goes there.
    // Both fields are one change of the user's, undone as one.
    TEditStep step(Data());
    SetInt("CurrentHitPoints", v);
    SetInt("PregameCurrent", v);
}

std::int32_t TNwnPC::MaxHitPoints() {
    if (IsPlayerWithLevels(Data())) return ComputedMaxHitPoints(Data());
    // Without a level history nothing computes a maximum: the stored one is what there is.
    const std::int32_t stored = GetInt("MaxHitPoints");
    return stored > 0 ? stored : 0;
}

void TNwnPC::SetMaxHitPoints(std::int32_t v) {
    vesk::SetMaxHitPoints(Data(), v);
}

int TNwnPC::AbilityModifier(int score) {
    // Without vesk:: the name would find this one-argument member and not compile.
    return vesk::AbilityModifier(Data(), score);
}

std::int32_t TNwnPC::ClassId(int i) {
    if (i < 0) return -1; // a negative index would mean "any Entry" to the path
    return GetInt(At("ClassList:Class", i));
}

std::string TNwnPC::ClassName(int i) {
    std::int32_t id = ClassId(i);
    return id < 0 ? std::string() : Lists().NameOfClass(id);
}

std::int32_t TNwnPC::ClassLevel(int i) {
    if (i < 0) return -1;
    // With two classes, index 2 gives 0, while a negative index gives -1.
    if (i >= ClassCount()) return 0;
    return GetInt(At("ClassList:ClassLevel", i));
}

std::int32_t TNwnPC::LevelClassId(int n) {
    if (n < 0) return -1;
    // Level 0 takes its class from the first ClassList Entry, not from LvlStatList.
    if (n == 0) return GetInt("ClassList:Class[0]");
    return GetInt(At("LvlStatList:LvlStatClass", n));
}

std::string TNwnPC::LevelClassName(int n) {
    std::int32_t id = LevelClassId(n);
    return id < 0 ? std::string() : Lists().NameOfClass(id);
}

int TNwnPC::LevelCount() {
    return vesk::LevelCount(Data());
}

std::int32_t TNwnPC::Domain(const char* label) {
    std::int32_t result = -1;
    int count = ClassCount();
    for (int i = 0; i < count; ++i) {
        std::int32_t v = GetInt(At(std::string("ClassList:") + label, i));
        // There is no break, so the last class with a value wins: -1, 4, 7 gives 7.
        if (v != -1) result = v;
    }
    return result;
}

void TNwnPC::SetDomain(const char* label, std::int32_t v) {
    TEditStep step(Data()); // every class's field, one change of the user's
    int count = ClassCount();
    for (int i = 0; i < count; ++i) {
        std::string path = At(std::string("ClassList:") + label, i);
        if (GetInt(path) != -1) SetInt(path, v);
    }
}

int TNwnPC::LevelListCount(int n, const char* label) {
    // A negative n means the character's own list at the root, not that of a level.
    if (n < 0) return ListCount(label);
    if (!IsPlayerWithLevels(Data())) return 0;
    return ListCount(At(std::string("LvlStatList:") + label, n));
}

void TNwnPC::LevelListValues(int n, const char* list, const char* field,
                             std::vector<std::string>* out) {
    if (!out) return;
    out->clear();
    int count = LevelListCount(n, list);
    // Must name the same list that was counted: n = 2 reads "LvlStatList:FeatList[2]:Feat[1]", n =
    // -1 reads "FeatList:Feat[1]".
    std::string base = n < 0 ? std::string(list) : At(std::string("LvlStatList:") + list, n);
    for (int i = 0; i < count; ++i)
        out->push_back(std::to_string(GetInt(At(base + ":" + field, i))));
}

int TNwnPC::FeatCount(int n) {
    return LevelListCount(n, "FeatList");
}

void TNwnPC::FeatIds(int n, std::vector<std::string>* list) {
    LevelListValues(n, "FeatList", "Feat", list);
}

int TNwnPC::SkillCount(int n) {
    return LevelListCount(n, "SkillList");
}

// Ranks come without ids, so a rank's position in the result is its only link to a skill.
void TNwnPC::SkillRanks(int n, std::vector<std::string>* list) {
    LevelListValues(n, "SkillList", "Rank", list);
}

} // namespace vesk
