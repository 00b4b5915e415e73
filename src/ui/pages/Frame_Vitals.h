// TFrameVitals: names, gender, race, age, subrace, deity and the description.
#pragma once

#include "ui/pages/Header_Frames.h"

#include <QPlainTextEdit>

namespace vesk {

class TFrameVitals : public TFrameBase {
    Q_OBJECT
public:
    /// Builds the page's controls at their places over the picture.
    explicit TFrameVitals(QWidget* parent = nullptr);

    QLineEdit *edFirstName, *edLastName, *edAge, *edSubrace, *edDeity;
    QComboBox *cbGender, *cbRace;
    QPlainTextEdit* meDesc;

protected:
    void FillPage() override;
    void ClearControls() override;

private:
    /// The description's line break as the file has it ("\r\n" or "\n"), kept on writes.
    std::string FLineBreak = "\n";
    void meDescChange();
};

} // namespace vesk
