// "Vesk is in your head": edits the four-character signature and version written into the
// output. Both fields are masked to exactly four characters of any kind, blanks included
// ("BIC " keeps its trailing blank). The dialog has only "&OK", which is enabled while both
// fields are complete; Escape and the close box act as "&OK", so the dialog always ends
// with two complete texts (an incomplete field keeps the dialog open).
#pragma once

#include "ui/dialogs/Header_Dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vesk {

class TEditHeader;

/// Qt's input mask for the edit mask "CCCC;1;_": four required characters, blank shown as "_".
QString QtInputMask(const std::string& editMask);

class TfmEditHeader : public TToolDialog {
public:
    /// Shows Header's two texts, centred on Owner; they are written back when it closes.
    TfmEditHeader(TEditHeader& header, QWidget* owner = nullptr);

    QLabel* lbExplain = nullptr;
    QLabel* lbSig = nullptr;
    QLineEdit* emSig = nullptr;
    QLabel* lbVer = nullptr;
    QLineEdit* emVer = nullptr;
    QPushButton* btOK = nullptr;

    /// Both fields hold four characters.
    bool Complete() const;

    void done(int result) override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TEditHeader& Header;
};

} // namespace vesk
