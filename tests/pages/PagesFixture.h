// The character sheet on a program folder of its own: a started main window with every dialog
// scripted, a sample character opened through the open dialog, and the user's ways of changing a
// box (typing, pasting, choosing) for the pages' tests.
#pragma once

#include "TestFolders.h"
#include "character/Class_NwnPC.h"
#include "character/Class_VeskLists.h"
#include "documents/Class_NwnPackageData.h"
#include "documents/ScriptedUI.h"
#include "structures/Header_NwnDataHL.h"
#include "ui/main/Form_Main.h"

#include <QApplication>
#include <QtTest>

#include <functional>
#include <memory>
#include <regex>
#include <set>

namespace vesk::test {

/// Full name of a sample game file.
inline std::string Sample(const char* name) {
    return std::string(VESK_SAMPLES_DIR) + "/" + name;
}

inline bool HaveSamples() {
    return QFileInfo::exists(QString::fromStdString(Sample("rollnw_testsorcpc1.bic")));
}

/// A started main window with a scripted interface.
struct TSheet {
    TProgramFolder Folder;
    TScriptedUI UI;
    std::unique_ptr<TfmSkin> Form;

    /// Prepare runs on the program folder before the start.
    explicit TSheet(const std::function<void(const QString&)>& prepare = {}) {
        if (prepare) prepare(Folder.Path());
        Form = std::make_unique<TfmSkin>(&UI, Folder.Path());
        if (Form->OnCreate_Form()) {
            Form->PC->LoadLogLevel = 0; // no log file beside the tests
            Form->show();
            // The Edit menu acts on the focused field of the active window.
            Form->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(Form.get()));
        }
    }
    /// Opens a file through the scripted open dialog, as "&Open..." does.
    bool Open(const std::string& file) {
        UI.OpenAnswers.push_back(TScriptedUI::TFileChoice{file, 1});
        Form->ExecuteFileOpen();
        return Form->DocumentLoaded();
    }
    /// Gives a field the focus as a click does (the window active again after a dialog).
    void Focus(QWidget* field) {
        Form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Form.get()));
        field->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), field);
    }
    TNwnData& Data() { return Form->PC->Data(); }
    const TVeskLists& Lists() { return *Form->Lists; }
    /// Switches to page 1-7 as its button does.
    void Show(int page) { Form->OnClick_Button(page); }
    std::string Text(const std::string& path) { return GetElementText(Data(), path); }
    std::int32_t Int(const std::string& path) { return GetElementInt(Data(), path); }
    /// The type of the Element at Path; TypeINVALID when there is none.
    std::uint8_t Type(const std::string& path) { return Data().FindElement(path)->Type; }
    bool Has(const std::string& path) { return ElementExists(Data(), path); }
    /// The ordinal of a list's item whose Key is Value.
    int Position(const char* list, const char* key, int value) {
        return Lists().LookupInt(list, "index", value, key);
    }
};

/// Replaces a box's text the way a paste over a selection does (one edit by the user).
inline void Paste(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    edit->insert(text);
}

/// Types into a box key by key, after emptying it.
inline void Type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

/// The user is done with a box: Enter, as leaving it does.
inline void Enter(QLineEdit* edit) {
    QTest::keyClick(edit, Qt::Key_Return);
}

/// Chooses a combo item as the user does from its list.
inline void Choose(QComboBox* combo, int index) {
    combo->setFocus();
    combo->setCurrentIndex(index);
}

/// The XML dump without what moves when anything is added or removed (object numbers and
/// block offsets), one line per Element.
inline std::vector<std::string> DumpLines(TNwnData& data) {
    static const std::regex index(R"( index="\d+")");
    static const std::regex offset(R"re((type="(LIST|CAPREF)") value="-?\d+")re");
    const std::string text = data.XmlText();
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        line = std::regex_replace(line, index, "");
        line = std::regex_replace(line, offset, "$1");
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

/// The lines of A missing from B and the lines of B missing from A, in order ("- " and "+ ").
inline std::vector<std::string> DumpDifference(const std::vector<std::string>& a,
                                               const std::vector<std::string>& b) {
    // Longest common subsequence over lines: dumps of characters are a few thousand lines.
    const std::size_t n = a.size(), m = b.size();
    std::vector<std::vector<std::uint16_t>> l(n + 1, std::vector<std::uint16_t>(m + 1, 0));
    for (std::size_t i = n; i-- > 0;)
        for (std::size_t j = m; j-- > 0;)
            l[i][j] = a[i] == b[j] ? static_cast<std::uint16_t>(l[i + 1][j + 1] + 1)
                                   : std::max(l[i + 1][j], l[i][j + 1]);
    std::vector<std::string> out;
    std::size_t i = 0, j = 0;
    while (i < n && j < m) {
        if (a[i] == b[j]) {
            ++i;
            ++j;
        } else if (l[i + 1][j] >= l[i][j + 1]) {
            out.push_back("- " + a[i++]);
        } else {
            out.push_back("+ " + b[j++]);
        }
    }
    while (i < n)
        out.push_back("- " + a[i++]);
    while (j < m)
        out.push_back("+ " + b[j++]);
    return out;
}

/// A structure loaded from a file on its own (no dialogs).
inline std::unique_ptr<TNwnData> LoadFile(const std::string& file) {
    auto data = std::make_unique<TNwnData>();
    data->LogLevel = 0;
    TNwnPackageData dataFile(*data);
    if (dataFile.LoadFromFile(file) != ResultSucceeded) return nullptr;
    return data;
}

/// Saves a picture of the widget into $VESK_SHOTS_DIR, when that is set, to be looked at.
inline void SaveShot(QWidget* w, const char* name) {
    const QByteArray shots = qgetenv("VESK_SHOTS_DIR");
    if (shots.isEmpty()) return;
    QDir().mkpath(QString::fromLocal8Bit(shots));
    QVERIFY(w->grab().save(QString::fromLocal8Bit(shots) + u'/' + QLatin1String(name)));
}

} // namespace vesk::test
