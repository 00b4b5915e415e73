// vesktool info on a structure with a large VOID, run as the program: the load log it prints
// shows the VOID's first 64 bytes and its length, not all of its hex.
#include "ResultPrinter.h"
#include "StructureFixtures.h"
#include "ToolRun.h"

#include <gtest/gtest.h>

using namespace vesk;
using namespace vesk::test;

TEST(VeskToolInfo, TheLoadLogShowsALargeVoidCutShort) {
    TNwnData d;
    TBicEntry* root = MakeRoot(d);
    Add(d, root, "Blob", TypeDATREF)->Value.SetBytes(std::vector<std::uint8_t>(8 << 20, 0xC3));
    AddText(d, root, "FirstName", "Aribeth");
    TScratchDir dir;
    const std::string file = dir / "blob.bic";
    TMemoryStream s;
    MustSucceed(d.WriteStructure(&s), "writing the structure");
    s.SaveToFile(file);

    const TRun r = RunCommand(std::string(VESKTOOL) + " info '" + file + "' 2>&1");
    ASSERT_EQ(r.Status, 0) << r.Out.substr(0, 2000);
    std::string hex;
    for (int i = 0; i < 64; ++i)
        hex += "C3 ";
    EXPECT_NE(r.Out.find(", data " + hex + "... (8388608 bytes)\r\n"), std::string::npos)
        << r.Out.substr(0, 4000);
    EXPECT_NE(r.Out.find(", data Aribeth\r\n"), std::string::npos);
    EXPECT_LT(r.Out.size(), 16384u); // not 24 MB of hex
}
