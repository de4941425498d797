// The instrument's contents as the import window shows them: captions, the three tree layouts, what a read
// covers, and where read objects are saved, above all that nothing from the wire leads out of the work
// folder.

#include "ui/link/model/ImportTree.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/LinkTexts.hpp"

namespace velmar::ui {
namespace {

// Builds a list entry with its number in `low`, `high` fixed at 0xFF, and shown number 0 unless
// given. Going by the captions below, the default date reads as 05.11.2024 14:30:07, so the braces
// hold, after a leading 0, seconds, minutes, hour, year, month and day.
link::ListEntry Entry(std::uint16_t number, int type, std::int32_t parent, std::string name,
                      link::EntryDate date = {0, 7, 30, 14, 2024, 11, 5}, std::uint16_t shown = 0) {
    link::ListEntry e;
    e.low = number;
    e.shownNumber = shown;
    e.dataType = static_cast<std::uint16_t>(type);
    e.parent = parent;
    e.name = std::move(name);
    e.high = 0xFF;
    e.date = date;
    return e;
}

TEST(ImportTree, NodeCaption_followsTheTypeRules) {
    // The default caption words give the "(-) ", "от" and "в" parts seen in the cases.
    const ImportCaptionWords w;
    struct Case {
        link::ListEntry entry;
        std::string typeName;
        std::string expected;
    };
    // A non-zero shown number is padded to three digits (3 gives №003, 12 gives №012); with it
    // zero the entry's own number is used unpadded (41 gives №41), and with both zero no number
    // appears. Type 11 adds the trimmed name in quotes, type 2 shows neither name nor number,
    // folder types 9 and 4 show only the trimmed name, and type 5 shows the name but no number.
    const std::vector<Case> cases = {
        {Entry(3, 0, 0, "x", {0, 7, 30, 14, 2024, 11, 5}, 3), "Замер",
         "(-) Замер №003, от 05.11.2024, в 14:30:07"},
        {Entry(41, 0, 0, "", {0, 7, 30, 14, 2024, 11, 5}, 0), "Замер",
         "(-) Замер №41, от 05.11.2024, в 14:30:07"},
        {Entry(0, 0, 0, "", {0, 7, 30, 14, 2024, 11, 5}, 0), "Замер", "(-) Замер, от 05.11.2024, в 14:30:07"},
        {Entry(7, 11, 0, "  Насос 1 ", {0, 7, 30, 14, 2024, 11, 5}, 12), "DSP",
         "(-) DSP \"Насос 1\" №012, от 05.11.2024, в 14:30:07"},
        {Entry(7, 2, 0, "имя", {0, 7, 30, 14, 2024, 11, 5}, 12), "Стат",
         "(-) Стат, от 05.11.2024, в 14:30:07"},
        {Entry(7, 9, 0, "  Насос Н-1  "), "", "Насос Н-1"},
        {Entry(7, 4, 0, "Папка"), "", "Папка"},
        {Entry(8, 5, 0, "Обход", {0, 7, 30, 14, 2024, 11, 5}, 8), "Маршрут",
         "(-) Маршрут \"Обход\", от 05.11.2024, в 14:30:07"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ImportNodeCaption(c.entry, c.typeName, w), c.expected) << c.expected;
    }
    // Reading turns the "(-)" mark into "(+)"; a caption without the mark comes back unchanged.
    EXPECT_EQ(ReadCaption("(-) Замер №003, от 05.11.2024, в 14:30:07"),
              "(+) Замер №003, от 05.11.2024, в 14:30:07");
    EXPECT_EQ(ReadCaption("Насос"), "Насос") << "folders carry no mark";
}

TEST(ImportTree, Images_byDataTypeAndSelectionRules) {
    // Types 0, 12, 14, 15 and 22 have images of their own number; 13, 16 and 19 have none (-1).
    for (const auto& [type, image] : std::vector<std::pair<int, int>>{
             {0, 0}, {12, 12}, {13, -1}, {14, 14}, {15, 15}, {16, -1}, {19, -1}, {22, 22}}) {
        EXPECT_EQ(ImportNodeImage(type), image) << type;
    }
    EXPECT_FALSE(ImportSelectable(5));
    EXPECT_TRUE(ImportSelectable(0));
    for (const int t : {0, 2, 3, 4, 7, 8, 9, 11, 12, 18, 19, 22, 25, 28}) {
        EXPECT_TRUE(ImportLoadEnabled(t)) << t;
    }
    for (const int t : {1, 5, 6, 10, 13, 14, 20, 21, 29}) {
        EXPECT_FALSE(ImportLoadEnabled(t)) << t;
    }
}

// Captions of the nodes under `parent`, in tree order.
std::vector<std::string> Children(const ImportTree& tree, int parent) {
    // Collects entry.name, the names as listed, so the order checks do not depend on the caption
    // rules.
    std::vector<std::string> out;
    for (const int c : tree.Node(parent).children) {
        out.push_back(tree.Node(c).entry.name);
    }
    return out;
}

// Protocol 201: an entry's parent is the number of another entry.
TEST(ImportTree, Build201_byParentNumberNewestFirst) {
    const link::LinkTexts texts;
    ImportTree tree;
    tree.Reset("Ordyn-8");
    const std::vector<link::ListEntry> list = {
        Entry(11, 0, 1, "old", {0, 0, 0, 9, 2024, 1, 1}),
        Entry(1, 9, 0, "F1"),
        Entry(12, 0, 1, "new", {0, 0, 0, 10, 2024, 1, 1}),
        Entry(13, 0, 77, "orphan"),  // its parent is not in the list: under the root
        Entry(14, 8, 0, "device"),   // the device's own entry is never shown
        Entry(15, 255, 0, "empty"),
        Entry(16, 12, 0x10001, "runup"),  // only the low 16 bits name the parent
    };
    // Every entry accepted, so only the build rules decide what is left out.
    tree.Build(list, std::vector<bool>(list.size(), true), 201, texts, 70);
    // Only F1 and the orphan stay at the root; the device entry (type 8) and the type 255 entry
    // get no node.
    EXPECT_EQ(Children(tree, 0), (std::vector<std::string>{"F1", "orphan"}));
    ASSERT_EQ(tree.Node(tree.Node(0).children[0]).entry.name, "F1");
    // "new" (10:00) comes before "old" (09:00) of the same day; "runup" is placed in F1 because
    // 0x10001 has 1 in its low 16 bits.
    EXPECT_EQ(Children(tree, tree.Node(0).children[0]), (std::vector<std::string>{"new", "old", "runup"}));
}

// Protocol 108: a parent is the 1-based position of an entry in the whole list, unaccepted entries
// included.
TEST(ImportTree, Build108_parentIsAPositionInTheWholeList) {
    const link::LinkTexts texts;
    ImportTree tree;
    tree.Reset("root");
    // Position 1 is a spectrum the device does not accept; position 2 the folder that objects 3 and 4 name.
    const std::vector<link::ListEntry> list = {Entry(5, 19, 0, "spectrum"), Entry(6, 9, 0, "F"),
                                               Entry(7, 0, 2, "a"), Entry(8, 0, 2, "b"), Entry(9, 0, 1, "c")};
    const std::vector<bool> accepted = {false, true, true, true, true};
    // The spectrum at position 1 is not accepted, so it gets no node, and "c", which names
    // position 1, goes to the root.
    tree.Build(list, accepted, 108, texts, 70);
    ASSERT_EQ(Children(tree, 0), (std::vector<std::string>{"F", "c"}))
        << "c names the left-out spectrum, which no node holds";
    EXPECT_EQ(Children(tree, tree.Node(0).children[0]), (std::vector<std::string>{"a", "b"}));
}

// Protocol 106: parent fields are not used; each folder takes the entries after it up to the next
// folder, entries before the first folder stay at the root, and folders themselves sit at the
// root.
TEST(ImportTree, Build106_foldersCollectWhatFollows) {
    const link::LinkTexts texts;
    ImportTree tree;
    tree.Reset("root");
    const std::vector<link::ListEntry> list = {Entry(1, 0, 0, "first"), Entry(2, 9, 0, "F1"),
                                               Entry(3, 0, 0, "a"), Entry(4, 9, 0, "F2"),
                                               Entry(5, 0, 0, "b")};
    tree.Build(list, std::vector<bool>(list.size(), true), 106, texts, 70);
    ASSERT_EQ(Children(tree, 0), (std::vector<std::string>{"first", "F1", "F2"}));
    // Nodes are numbered in list order after the root: 1 first, 2 F1, 3 a, 4 F2, 5 b.
    EXPECT_EQ(Children(tree, 2), (std::vector<std::string>{"a"}));
    EXPECT_EQ(Children(tree, 4), (std::vector<std::string>{"b"}));
}

// root ─ F1 ─ s1 s2 s3 s4, F1 ─ F2 ─ s5; root ─ s6
ImportTree SampleTree() {
    ImportTree t;
    t.Reset("root");
    // Add returns the new node's index; indices run in the order of adding, from 1 after the root
    // 0.
    const int f1 = t.Add(0, Entry(1, 9, 0, "F1"), "F1");
    for (int i = 1; i <= 4; ++i) {
        t.Add(f1, Entry(static_cast<std::uint16_t>(10 + i), 0, 1, "s" + std::to_string(i)), "(-) s");
    }
    const int f2 = t.Add(f1, Entry(2, 9, 1, "F2"), "F2");
    t.Add(f2, Entry(20, 0, 2, "s5"), "(-) s");
    t.Add(0, Entry(30, 0, 0, "s6"), "(-) s");
    return t;
}

std::vector<std::string> Names(const ImportTree& t, const std::vector<int>& nodes) {
    std::vector<std::string> out;
    for (const int n : nodes) {
        out.push_back(t.Node(n).entry.name);
    }
    return out;
}

TEST(ImportTree, Plan_folderRunAndRereadAnswers) {
    ImportTree t = SampleTree();
    // Indices: 1 F1, 2..5 s1..s4, 6 F2, 7 s5, 8 s6.
    ReadPlan all = t.Plan(0, 1);
    EXPECT_EQ(all.mode, ReadMode::kFolder);
    EXPECT_EQ(Names(t, all.nodes), (std::vector<std::string>{"s1", "s2", "s3", "s4", "s5", "s6"}));

    // On an object with a count, a run: that node and the siblings after it, up to the count.
    const ReadPlan run = t.Plan(3, 3);  // s2 with count 3: s2, s3, s4
    EXPECT_EQ(run.mode, ReadMode::kRun);
    EXPECT_EQ(Names(t, run.nodes), (std::vector<std::string>{"s2", "s3", "s4"}));
    // RunLength counts from the node to the end of its siblings, the folder F2 included.
    EXPECT_EQ(t.RunLength(3), 4) << "s2, s3, s4 and the folder F2 follow";
    EXPECT_EQ(Names(t, t.Plan(3, 1).nodes), (std::vector<std::string>{"s2"}));

    // Node 3 is s2; marking it changes its caption and makes it count as read.
    t.MarkRead(3);  // s3 read already
    EXPECT_EQ(t.Node(3).caption, "(+) s");
    const ReadPlan folder = t.Plan(1, 1);
    EXPECT_EQ(folder.alreadyRead, 1);
    // WithoutRead drops the read node from a folder read: s1, s3, s4 and s5 remain.
    EXPECT_EQ(Names(t, ImportTree::WithoutRead(folder, t).nodes),
              (std::vector<std::string>{"s1", "s3", "s4", "s5"}))
        << "a folder read skips what was read";
    // Plan(2, 4) is s1..s4; the run stops at node 3, the first one read, leaving s1 alone.
    EXPECT_EQ(Names(t, ImportTree::WithoutRead(t.Plan(2, 4), t).nodes), (std::vector<std::string>{"s1"}))
        << "a run ends at the first object read already";
    EXPECT_EQ(t.Plan(6, 1).mode, ReadMode::kFolder);

    // After -81 a folder read goes on and a run does not; after -62 neither does.
    EXPECT_TRUE(ReadGoesOn(ReadMode::kFolder, -81));
    EXPECT_FALSE(ReadGoesOn(ReadMode::kRun, -81));
    EXPECT_FALSE(ReadGoesOn(ReadMode::kFolder, -62));
}

TEST(ImportTree, SafePathComponent_neverLeadsOut) {
    // Separators, characters not allowed in Windows names and control bytes (0x01, 0x1F, 0x7F)
    // each become "_", surrounding spaces are trimmed, and a name that is empty, blank, "." or
    // ".." becomes "_". In "../.." the slash is replaced, so no component stays "..".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Насос Н-1", "Насос Н-1"},
        {"..", "_"},
        {".", "_"},
        {"", "_"},
        {"   ", "_"},
        {"../..", ".._.."},
        {"a/b\\c", "a_b_c"},
        {"C:x*?\"<>|", "C_x______"},
        {"a\x01\x1F\x7F"
         "b",
         "a___b"},
        {" name ", "name"},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(SafePathComponent(in), out) << in;
    }
    // 40 two-byte letters: cut at 64 bytes on a character boundary.
    std::string longName;
    for (int i = 0; i < 40; ++i) {
        longName += "ж";
    }
    // 40 two-byte letters are 80 bytes, cut to 64.
    EXPECT_EQ(SafePathComponent(longName).size(), 64u);
    std::string odd = "a" + longName;  // the cut would fall inside a letter
    // With the one-byte "a" in front, 64 bytes would end halfway through a letter, so the cut
    // falls back to 63.
    EXPECT_EQ(SafePathComponent(odd).size(), 63u);
}

TEST(ImportTree, TempFilePath_underTheWorkFolder) {
    ImportTree t;
    t.Reset("root");
    // The folder names from the wire contain "..", "/" and a parent path; each becomes one
    // sanitized component.
    const int f1 = t.Add(0, Entry(1, 9, 0, "../../etc"), "");
    const int f2 = t.Add(f1, Entry(2, 4, 1, "Цех/2"), "");
    const int s = t.Add(f2, Entry(3, 0, 2, "", {0, 7, 30, 14, 2024, 11, 5}, 3), "");
    const std::filesystem::path work = "/tmp/work";
    const std::filesystem::path p = t.TempFilePath(s, work, "Замер");
    // The file name is the type name, "#", the shown number padded to three digits, the date as
    // yyyymmdd and the time as hhmmss, with the .msm extension.
    EXPECT_EQ(p, work / ".._.._etc" / "Цех_2" / "Замер#003_20241105_143007.msm");
    // An object at the root with a type name containing "/.." is still placed directly in the work
    // folder.
    const std::filesystem::path top = t.TempFilePath(t.Add(0, Entry(4, 0, 0, ""), ""), work, "a/../b");
    EXPECT_EQ(top.parent_path(), work);
    // Even after normalizing, the path begins with the work folder.
    EXPECT_EQ(top.lexically_normal().string().rfind(work.string(), 0), 0u);
}

TEST(ImportTree, SafeWorkDir_neverTheProgramFolder) {
    const std::filesystem::path base = "/opt/velmar/home";
    // An empty work folder, the base itself (with or without a trailing slash) or any folder above
    // it gives base/Temp; base/Temp and unrelated folders are kept. "/opt/velmar/homework" begins
    // with the same characters as the base but is not above it, so it is kept: the comparison goes
    // by path components, not by string prefix.
    const std::vector<std::pair<std::filesystem::path, std::filesystem::path>> cases = {
        {"", base / "Temp"},
        {base, base / "Temp"},
        {"/opt/velmar/home/", base / "Temp"},
        {"/opt/velmar", base / "Temp"},
        {"/", base / "Temp"},
        {base / "Temp", base / "Temp"},
        {"/var/tmp/reads", "/var/tmp/reads"},
        {"/opt/velmar/homework", "/opt/velmar/homework"},
    };
    for (const auto& [work, expected] : cases) {
        EXPECT_EQ(SafeWorkDir(work, base), expected) << work;
    }
}

}  // namespace
}  // namespace velmar::ui
