// File names as bytes: a folder listing that keeps names which are not UTF-8, their display
// form, the lossless QString carrier, filter patterns, sorting and path arithmetic.

#include "ScratchDir.h"
#include "platform/Header_FileNames.h"

#include <QtTest>

#include <algorithm>
#include <ctime>
#include <fstream>

using namespace vesk;

namespace {

// 0xE9 would open a three-byte UTF-8 sequence, but the r after it cannot continue one, so the byte
// stands alone as invalid.
const std::string LatinName = "h\xe9ros.bic"; // a Latin-1 e-acute, not UTF-8

// Only the length matters to the callers, so the content is the same letter repeated.
void WriteBytes(const std::string& path, std::size_t size) {
    std::ofstream out(path, std::ios::binary);
    out << std::string(size, 'x');
}

// Null when the name is not listed. The pointer leads into the vector and is good only until that
// vector is changed or filled again.
const TFolderEntry* Find(const std::vector<TFolderEntry>& entries, const std::string& name) {
    const auto it = std::find_if(entries.begin(), entries.end(),
                                 [&](const TFolderEntry& e) { return e.Name == name; });
    return it == entries.end() ? nullptr : &*it;
}

} // namespace

// Lets std::string be used as a column type in the data tables below, and must stand at global
// scope before its first use.
Q_DECLARE_METATYPE(std::string)

class TFileNamesTest : public QObject {
    Q_OBJECT
private slots:
    void listingKeepsEveryNameAsItsBytes() {
        test::TScratchDir dir;
        const std::string folder = dir.Path.string();
        WriteBytes(dir / LatinName, 5);
        WriteBytes(dir / "plain.utc", 1234);
        WriteBytes(dir / ".hidden", 1);
        // 0xFF never occurs in UTF-8, so folders are covered by the same rule as files.
        std::filesystem::create_directory(dir.Path / "sub\xff");
        const std::time_t before = std::time(nullptr);

        std::vector<TFolderEntry> entries;
        std::string error;
        QVERIFY(ListFolder(folder, entries, &error));
        QCOMPARE(entries.size(), std::size_t(4)); // hidden ones too; never "." or ".."
        const TFolderEntry* latin = Find(entries, LatinName);
        QVERIFY(latin);
        QVERIFY(!latin->Folder);
        QCOMPARE(latin->Size, std::uint64_t(5));
        // A minute either way allows for coarse file times and a slow run, yet catches a wrong
        // epoch or unit.
        QVERIFY(std::abs(latin->Modified - before) < 60);
        QCOMPARE(Find(entries, "plain.utc")->Size, std::uint64_t(1234));
        QVERIFY(Find(entries, ".hidden"));
        const TFolderEntry* sub = Find(entries, "sub\xff");
        QVERIFY(sub);
        QVERIFY(sub->Folder);
        // The listed bytes name the file: it can be read through them.
        QVERIFY(IsFilePath(JoinPath(folder, latin->Name)));
        QVERIFY(IsFolderPath(JoinPath(folder, sub->Name)));
        // A folder exists but is not a file, so the two checks must not both answer yes.
        QVERIFY(!IsFilePath(JoinPath(folder, sub->Name)));

        // The vector still holds the four entries from above. A failed listing must empty it as
        // well as fill in the error, and the pointers found earlier are no longer usable after
        // this call.
        QVERIFY(!ListFolder(folder + "/none", entries, &error));
        QVERIFY(entries.empty());
        QVERIFY(!error.empty());
    }

    // Valid UTF-8 is shown as it is; each byte outside a valid sequence as \xHH, which reads
    // back into the same bytes. PathText carries the same names through a QString.
    void displayFormAndTextCarrierKeepTheBytes_data() {
        QTest::addColumn<std::string>("bytes");
        QTest::addColumn<std::string>("display");
        QTest::addColumn<bool>("valid");
        QTest::newRow("ascii") << std::string("hero.bic") << std::string("hero.bic") << true;
        // Holds sequences of two, three and four bytes, all of which must pass through unescaped.
        QTest::newRow("utf-8 letters")
            << std::string("h\xc3\xa9ros \xe5\x90\x8d \xf0\x9f\x90\x89.bic")
            << std::string("h\xc3\xa9ros \xe5\x90\x8d \xf0\x9f\x90\x89.bic") << true;
        QTest::newRow("latin-1") << LatinName << std::string("h\\xE9ros.bic") << false;
        // C0 AF is the slash, 0x2F, spelled in two bytes. UTF-8 allows only the shortest form, so
        // both bytes are escaped.
        QTest::newRow("overlong slash")
            << std::string("a\xc0\xaf") << std::string("a\\xC0\\xAF") << false;
        // ED A0 80 would be U+D800, half of a surrogate pair and no character. The z after it is
        // shown as usual.
        QTest::newRow("encoded surrogate")
            << std::string("\xed\xa0\x80z") << std::string("\\xED\\xA0\\x80z") << false;
        // F4 90 80 80 would be U+110000, one past the last code point.
        QTest::newRow("past U+10FFFF")
            << std::string("\xf4\x90\x80\x80") << std::string("\\xF4\\x90\\x80\\x80") << false;
        // E2 announces three bytes and the name ends after two, so the check must stop at the end
        // of the string.
        QTest::newRow("cut off at the end")
            << std::string("ok\xe2\x82") << std::string("ok\\xE2\\x82") << false;
        // Decoding starts again right after a bad byte: only FF is escaped, and the valid pair
        // behind it stays a letter.
        QTest::newRow("valid after invalid")
            << std::string("\xff\xc3\xa9") << std::string("\\xFF\xc3\xa9") << false;
    }
    void displayFormAndTextCarrierKeepTheBytes() {
        QFETCH(std::string, bytes);
        QFETCH(std::string, display);
        QFETCH(bool, valid);
        QCOMPARE(IsValidUtf8(bytes), valid);
        QCOMPARE(DisplayFileName(bytes), display);
        QCOMPARE(FileNameOfDisplay(display), bytes);
        QCOMPARE(DisplayPath(bytes), QString::fromStdString(display));
        // The carrier is a separate form from the display text: it must give back the bytes, and
        // DisplayPathText must turn it into what DisplayPath shows.
        const QString text = PathText(bytes);
        QCOMPARE(PathBytes(text), bytes);
        QCOMPARE(DisplayPathText(text), QString::fromStdString(display));
        // For valid names the carrier is simply the ordinary text, so they can be compared with
        // typed strings.
        if (valid) QCOMPARE(text, QString::fromStdString(bytes));
        // A path made of a carried name and typed text stays bytes: the folder is UTF-8.
        QCOMPARE(PathBytes(QStringLiteral("/tmp/d\u00e9j\u00e0/") + text),
                 "/tmp/d\xc3\xa9j\xc3\xa0/" + bytes);
    }

    // In the input, \x41 is below 0x80 and stays, \xe9 becomes one byte although its digits are in
    // lower case, and the last \x has no digits and stays.
    void typedEscapesOnlyStandForHighBytes() {
        // "\x41" is no byte a display form shows, so it stays as typed.
        QCOMPARE(FileNameOfDisplay("a\\x41\\xe9\\x"), std::string("a\\x41\xe9\\x"));
    }

    void filtersMatchWithoutRegardToCase_data() {
        QTest::addColumn<std::string>("name");
        QTest::addColumn<std::string>("pattern");
        QTest::addColumn<bool>("matches");
        QTest::newRow("same case") << std::string("hero.bic") << std::string("*.bic") << true;
        QTest::newRow("capitals") << std::string("HERO.BIC") << std::string("*.bic") << true;
        // The pattern has to cover the whole name, not just a part of it.
        QTest::newRow("other extension")
            << std::string("hero.bic.bak") << std::string("*.bic") << false;
        // The dot is an ordinary character that must be present.
        QTest::newRow("ends like it") << std::string("herobic") << std::string("*.bic") << false;
        QTest::newRow("not utf-8") << LatinName << std::string("*.BIC") << true;
        // The question mark takes one letter, here two bytes long, not one byte.
        QTest::newRow("question mark, one letter")
            << std::string("h\xc3\xa9.utc") << std::string("h?.utc") << true;
        QTest::newRow("question mark, none")
            << std::string("h.utc") << std::string("h?.utc") << false;
        QTest::newRow("star inside")
            << std::string("a-long-b.erf") << std::string("a*b.erf") << true;
        // A star that stopped at the first .bic would leave the second unmatched, so the matcher
        // has to go back and let it take more.
        QTest::newRow("star backs up") << std::string("a.bic.bic") << std::string("*.bic") << true;
        QTest::newRow("all") << std::string("README") << std::string("*") << true;
    }
    void filtersMatchWithoutRegardToCase() {
        QFETCH(std::string, name);
        QFETCH(std::string, pattern);
        QFETCH(bool, matches);
        QCOMPARE(MatchesPattern(name, pattern), matches);
    }

    void filterTextBecomesChoices() {
        // Descriptions and patterns alternate between the bars. Blanks are trimmed and the empty
        // piece after the last semicolon is dropped. "Nothing" has no patterns and "Dangling" no
        // partner, so two of the four remain.
        const std::vector<TFileFilter> filters =
            ParseFileFilters(" ITP files |*.itp; *.BIC ;|Nothing||All files|*.*|Dangling");
        QCOMPARE(filters.size(), std::size_t(2));
        QCOMPARE(filters[0].Description, std::string("ITP files"));
        QCOMPARE(filters[0].Patterns, (std::vector<std::string>{"*.itp", "*.BIC"}));
        // "*.*" becomes "*", so that a name without a dot also passes under "All files".
        QCOMPARE(filters[1].Patterns, std::vector<std::string>{"*"});
        QVERIFY(MatchesFilter("x.bic", filters[0].Patterns));
        QVERIFY(!MatchesFilter("x.utc", filters[0].Patterns));
        QVERIFY(MatchesFilter("no dot", filters[1].Patterns));
        QVERIFY(ParseFileFilters("").empty());
    }

    void sortingKeepsFoldersFirst() {
        const auto entry = [](std::string name, bool folder, std::uint64_t size,
                              std::int64_t time) {
            return TFolderEntry{std::move(name), folder, size, time};
        };
        // Sizes, times and names are at odds with one another, so sorting by the wrong column
        // gives a different order.
        const std::vector<TFolderEntry> entries = {
            entry("b.utc", false, 10, 300), entry("Zed", true, 0, 100),
            entry("A.bic", false, 30, 200), entry("c.bic", false, 20, 100),
            entry("alpha", true, 0, 400)};
        const auto names = [](const std::vector<TFolderEntry>& list) {
            std::vector<std::string> out;
            for (const TFolderEntry& e : list)
                out.push_back(e.Name);
            return out;
        };
        struct TCase {
            TEntryColumn Column;
            bool Descending;
            std::vector<std::string> Order;
        };
        // Folders lead in descending order too. Entries that tie are ordered by name, in the same
        // direction: by descending size the two folders, both 0, come as Zed, alpha.
        const TCase cases[] = {
            {TEntryColumn::Name, false, {"alpha", "Zed", "A.bic", "b.utc", "c.bic"}},
            {TEntryColumn::Name, true, {"Zed", "alpha", "c.bic", "b.utc", "A.bic"}},
            {TEntryColumn::Size, true, {"Zed", "alpha", "A.bic", "c.bic", "b.utc"}},
            {TEntryColumn::Type, false, {"alpha", "Zed", "A.bic", "c.bic", "b.utc"}},
            {TEntryColumn::Modified, false, {"Zed", "alpha", "c.bic", "A.bic", "b.utc"}},
        };
        for (const TCase& c : cases) {
            // Sorts a copy, so each case starts from the same unsorted list.
            std::vector<TFolderEntry> sorted = entries;
            SortEntries(sorted, c.Column, c.Descending);
            QCOMPARE(names(sorted), c.Order);
        }
        QCOMPARE(EntryTypeText(entry("x.bic", false, 0, 0)), std::string("BIC File"));
        QCOMPARE(EntryTypeText(entry("README", false, 0, 0)), std::string("File"));
        // A leading dot starts a hidden name, not an extension.
        QCOMPARE(EntryTypeText(entry(".profile", false, 0, 0)), std::string("File"));
        QCOMPARE(EntryTypeText(entry("x.bic", true, 0, 0)), std::string("Folder"));
    }

    void pathsAreWorkedOutOnBytes() {
        struct TCase {
            std::string Folder, Typed, Resolved;
        };
        const std::string home = HomeFolder();
        // Covers a relative name, a step up, doubled slashes and single dots, a step up from the
        // root, which stays there, and the home folder. A tilde stands for home only alone or
        // before a slash, so "~user" is a plain name.
        const TCase cases[] = {
            {"/a/b", "c.bic", "/a/b/c.bic"},
            {"/a/b", "../c\xe9", "/a/c\xe9"},
            {"/a/b", "/x//y/./z/", "/x/y/z"},
            {"/", "..", "/"},
            {"/a", "~", home},
            {"/a", "~/f.bic", JoinPath(home, "f.bic")},
            {"/a", "~user", "/a/~user"},
        };
        for (const TCase& c : cases)
            QCOMPARE(ResolvePath(c.Folder, c.Typed), c.Resolved);
        // The closing slash does not count as a part of its own, so one step up from /a/b\xe9/ is
        // /a.
        QCOMPARE(ParentFolder("/a/b\xe9/"), std::string("/a"));
        QCOMPARE(ParentFolder("/a"), std::string("/"));
        QCOMPARE(ParentFolder("/"), std::string("/"));
        QCOMPARE(LastPathPart("/a/" + LatinName), LatinName);
        QVERIFY(IsAbsolutePath(CurrentFolder()));
    }
};

// Runs with a QCoreApplication only, so no display is needed.
QTEST_GUILESS_MAIN(TFileNamesTest)
#include "test_FileNames.moc"
