// A scripted stand-in for the windows: records every question the core asks and answers it
// as the test says. Unscripted message boxes answer DefaultAnswer; unscripted dialogs answer
// as cancelled. Reusable by every test folder that drives an open or save flow.
#pragma once

#include "ResultPrinter.h"
#include "documents/Class_EditHeader.h"
#include "documents/Class_PickList.h"
#include "documents/Class_PickPC.h"
#include "documents/Class_PickRes.h"
#include "documents/Class_PickResInto.h"
#include "documents/TUserInterface.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vesk::test {

class TScriptedUI : public TUserInterface {
public:
    /// One message box as it was asked.
    struct TAsked {
        std::string Text;
        TMsgDlgType Type = TMsgDlgType::Information;
        unsigned Buttons = mbOK;
        bool Plain = false; // ShowMessage (or ShowMessageBox) rather than MessageDlg
        std::string Title;  // ShowMessageBox's title
    };
    /// A scripted answer of a file dialog.
    struct TFileChoice {
        std::string FileName;
        int FilterIndex = 1;
    };

    // ---- what was asked, in order ----
    std::vector<std::string> Log; // one line per call: "ShowMessage", "PickList", ...
    std::vector<TAsked> Asked;    // every message box
    std::vector<TFileDialogState> OpenShown, SaveShown;
    int HourglassDepth = 0;
    int HourglassMaxDepth = 0;
    int HourglassCount = 0;

    // ---- the script ----
    std::deque<TModalResult> Answers; // for MessageDlg, in order
    TModalResult DefaultAnswer = TModalResult::No;
    std::deque<std::optional<TFileChoice>> OpenAnswers, SaveAnswers; // nullopt: cancel
    std::function<bool(TPickRes&)> OnPickResource;
    std::function<bool(TPickResInto&)> OnPickResourceInto;
    std::function<bool(TPickPC&)> OnPickPlayer;
    std::function<bool(TPickList&)> OnPickList;
    std::function<void(TEditHeader&)> OnEditHeader;
    std::deque<TChangedFileAnswer> FileChangedAnswers; // unscripted: Cancel
    std::vector<std::vector<TFieldChange>> ChangesShown;
    std::vector<std::string> FileChangedAsked;

    /// Texts of all message boxes in order.
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const auto& a : Asked)
            out.push_back(a.Text);
        return out;
    }
    /// How many times Log holds Line.
    int Count(const std::string& line) const {
        int n = 0;
        for (const auto& l : Log)
            n += l == line;
        return n;
    }

    TModalResult MessageDlg(const std::string& text, TMsgDlgType type, unsigned buttons) override {
        Log.push_back("MessageDlg");
        Asked.push_back({text, type, buttons, false, {}});
        if (Answers.empty()) return DefaultAnswer;
        TModalResult r = Answers.front();
        Answers.pop_front();
        return r;
    }
    void ShowChanges(const std::string& fileName,
                     const std::vector<TFieldChange>& changes) override {
        (void)fileName;
        Log.push_back("ShowChanges");
        ChangesShown.push_back(changes);
    }
    TChangedFileAnswer AskFileChanged(const std::string& text) override {
        Log.push_back("AskFileChanged");
        FileChangedAsked.push_back(text);
        if (FileChangedAnswers.empty()) return TChangedFileAnswer::Cancel;
        const TChangedFileAnswer a = FileChangedAnswers.front();
        FileChangedAnswers.pop_front();
        return a;
    }
    void ShowMessage(const std::string& text) override {
        Log.push_back("ShowMessage");
        Asked.push_back({text, TMsgDlgType::Information, mbOK, true, {}});
    }
    void ShowMessageBox(const std::string& text, TMsgDlgType type,
                        const std::string& title) override {
        Log.push_back("ShowMessage");
        Asked.push_back({text, type, mbOK, true, title});
    }
    bool OpenFileDialog(TFileDialogState& state) override {
        Log.push_back("OpenFileDialog");
        OpenShown.push_back(state);
        return Answer(OpenAnswers, state);
    }
    bool SaveFileDialog(TFileDialogState& state) override {
        Log.push_back("SaveFileDialog");
        SaveShown.push_back(state);
        return Answer(SaveAnswers, state);
    }
    bool PickResource(TPickRes& picker) override {
        Log.push_back("PickResource");
        return OnPickResource ? OnPickResource(picker) : false;
    }
    bool PickResourceInto(TPickResInto& picker) override {
        Log.push_back("PickResourceInto");
        return OnPickResourceInto ? OnPickResourceInto(picker) : false;
    }
    bool PickPlayer(TPickPC& picker) override {
        Log.push_back("PickPlayer");
        return OnPickPlayer ? OnPickPlayer(picker) : false;
    }
    bool PickList(TPickList& browser) override {
        Log.push_back("PickList");
        bool ok = OnPickList ? OnPickList(browser) : false;
        browser.CloseDialog();
        return ok;
    }
    void EditHeader(TEditHeader& header) override {
        Log.push_back("EditHeader");
        if (OnEditHeader) OnEditHeader(header);
    }
    void BeginHourglass() override {
        ++HourglassCount;
        ++HourglassDepth;
        if (HourglassDepth > HourglassMaxDepth) HourglassMaxDepth = HourglassDepth;
    }
    void EndHourglass() override { --HourglassDepth; }
    void RepaintOwner() override { Log.push_back("RepaintOwner"); }
    void ProcessMessages() override { Log.push_back("ProcessMessages"); }

    // ---- ready-made scripts ----
    /// "Select Resource": moves to data row Row and presses "&Select" (cancels when the
    /// dialog stays open).
    std::function<bool(TPickRes&)> SelectResource(int row) {
        return [this, row](TPickRes& p) {
            p.Row = row;
            return p.SelectPressed(this);
        };
    }
    /// "Target Resource": clicks data row Row of the grid and presses "&OK".
    std::function<bool(TPickResInto&)> ReplaceRow(int row) {
        return [this, row](TPickResInto& p) {
            p.GridClicked(row);
            return p.OKPressed(this);
        };
    }
    /// "Target Resource": types Name, chooses Type and presses "&OK".
    std::function<bool(TPickResInto&)> NewResource(const std::string& name,
                                                   const std::string& type) {
        return [this, name, type](TPickResInto& p) {
            p.NameEntered();
            p.Name = name;
            for (int i = 0; i < static_cast<int>(p.Types.size()); ++i)
                if (p.Types[i] == type) p.TypeChanged(i);
            return p.OKPressed(this);
        };
    }
    /// "Browse Lists": makes the first node with Text current and presses "&OK" (cancels
    /// when it is disabled or missing).
    std::function<bool(TPickList&)> ChooseNode(const std::string& text) {
        return [text](TPickList& b) {
            TPickListNode* n = FindNode(b.Root.get(), text);
            if (!n) return false;
            b.SetCurrent(n);
            return b.OKPressed();
        };
    }
    /// The first node (depth first) whose text is Text; none when there is none.
    static TPickListNode* FindNode(TPickListNode* node, const std::string& text) {
        if (!node) return nullptr;
        if (node->Text == text) return node;
        for (auto& c : node->Children)
            if (TPickListNode* f = FindNode(c.get(), text)) return f;
        return nullptr;
    }

private:
    static bool Answer(std::deque<std::optional<TFileChoice>>& q, TFileDialogState& state) {
        if (q.empty()) return false;
        std::optional<TFileChoice> a = q.front();
        q.pop_front();
        if (!a) return false;
        state.FileName = a->FileName;
        state.FilterIndex = a->FilterIndex;
        return true;
    }
};

} // namespace vesk::test
