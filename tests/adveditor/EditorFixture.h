// The Advanced Editor on a copy of a real game file, driven offscreen with keys: the scripted
// interface answers its questions, nodes are found by their labels, and a save through the
// editor's own command is read back as an XML dump to compare with the original's.
#pragma once

#include "ResultPrinter.h"
#include "documents/Class_NwnPackageData.h"
#include "documents/ScriptedUI.h"
#include "ui/adveditor/Form_AdvEdit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

namespace vesk::test {

inline QString SamplePath(const char* name) {
    return QStringLiteral(VESK_SAMPLES_DIR "/") + QLatin1String(name);
}
inline bool HaveSample(const char* name) {
    return QFile::exists(SamplePath(name));
}

/// The XML dump of a file as it loads.
inline std::string DumpOf(const QString& file) {
    TNwnData data;
    TNwnPackageData dataFile(data);
    if (dataFile.LoadFromFile(file.toStdString()) != ResultSucceeded) return {};
    return data.XmlText();
}

/// The XML dump of a structure as a file would give it back: written and read again, so that
/// its numbers and list offsets are those of the file. Empty when it does not read back.
inline std::string DumpAsWritten(TNwnData& data) {
    TMemoryStream stream;
    MustSucceed(data.WriteStructure(&stream), "writing the structure");
    TNwnData reloaded;
    TNwnPackageData reloadedFile(reloaded);
    if (reloadedFile.LoadFromStream(stream) != ResultSucceeded) return {};
    return reloaded.XmlText();
}

/// Lines of two dumps that differ, as "old -> new"; empty when equal. Dumps of different
/// length answer one line saying so.
inline std::vector<std::string> ChangedLines(const std::string& a, const std::string& b) {
    auto split = [](const std::string& s) {
        std::vector<std::string> out;
        std::size_t start = 0;
        while (start <= s.size()) {
            const std::size_t end = s.find('\n', start);
            out.push_back(s.substr(start, end == std::string::npos ? end : end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
        return out;
    };
    const auto la = split(a), lb = split(b);
    if (la.size() != lb.size())
        return {"line count " + std::to_string(la.size()) + " -> " + std::to_string(lb.size())};
    std::vector<std::string> out;
    for (std::size_t i = 0; i < la.size(); ++i)
        if (la[i] != lb[i]) out.push_back(la[i] + " -> " + lb[i]);
    return out;
}

struct TEditorRun {
    QTemporaryDir Dir;
    TScriptedUI UI;
    std::unique_ptr<TfmAdvEdit> Form;
    QString File;

    /// Copies the sample into a folder of its own and opens the editor on the copy; Program
    /// is the program folder (the project's data by default).
    bool Open(const char* sample, const QString& program = QStringLiteral(VESK_DATA_DIR "/")) {
        File = Dir.filePath(QLatin1String(sample));
        if (!QFile::copy(SamplePath(sample), File)) return false;
        Form = std::make_unique<TfmAdvEdit>(&UI, program, File.toStdString());
        Form->show();
        QApplication::setActiveWindow(Form.get());
        if (!QTest::qWaitForWindowActive(Form.get())) return false;
        Form->VT->setFocus();
        return Form->Document->Loaded;
    }
    TAETreeModel& Model() { return *Form->Model; }
    TAENodeRec* Top() { return Model().TopNode(); }
    /// The child of Node whose name column reads Name (a label or "Entry n").
    TAENodeRec* Child(TAENodeRec* node, const QString& name) {
        for (int i = 0; i < Model().ChildCount(node); ++i) {
            TAENodeRec* c = Model().Child(node, i);
            if (NodeText(*c, 0) == name) return c;
        }
        return nullptr;
    }
    /// Selects a node as a click would.
    void Select(TAENodeRec* node) {
        Form->VT->setFocus();
        Form->SelectNode(node);
    }
    /// A key pressed in the tree.
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(Form->VT, static_cast<Qt::Key>(key), mods);
    }
    /// The in-place editor open now; none when no edit is open.
    QWidget* CellEditor() {
        QWidget* w = QApplication::focusWidget();
        return w && Form->VT->isAncestorOf(w) && w != Form->VT && w != Form->VT->viewport()
                   ? w
                   : nullptr;
    }
    /// Types Text into the open in-place text field and presses Enter.
    bool TypeIntoCell(const QString& text) {
        auto* edit = qobject_cast<QLineEdit*>(CellEditor());
        if (!edit) return false;
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        // Enter commits after the key (a posted call), and a refused edit's message follows
        // that: two rounds.
        QApplication::processEvents();
        QApplication::processEvents();
        return true;
    }
    /// Exports the selected node through Action into Name in the run's folder; answers
    /// whether the file is there.
    bool Export(QAction* action, const char* name) {
        const QString file = Dir.filePath(QLatin1String(name));
        UI.SaveAnswers.push_back(TScriptedUI::TFileChoice{file.toStdString(), 1});
        action->trigger();
        return QFile::exists(file);
    }
    /// Imports the file Name of the run's folder at the selected node through Action.
    void Import(QAction* action, const char* name) {
        UI.OpenAnswers.push_back(
            TScriptedUI::TFileChoice{Dir.filePath(QLatin1String(name)).toStdString(), 1});
        action->trigger();
    }
    /// Saves through "&Save File..." as an ITP file under a new name; answers its dump.
    std::string SaveAndDump(const char* name = "saved.bin") {
        const QString out = Dir.filePath(QLatin1String(name));
        QFile::remove(out);
        UI.SaveAnswers.push_back(TScriptedUI::TFileChoice{out.toStdString(), 1});
        Form->actFileSave->trigger();
        return DumpOf(out);
    }
};

} // namespace vesk::test
