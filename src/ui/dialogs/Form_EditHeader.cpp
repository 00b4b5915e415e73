/*
 * Shows a header's signature and version in two masked boxes and writes them back when the dialog
 * ends. The constructor fills the boxes from Header, and from then on each change of text lets
 * Complete decide whether OK is enabled. Every way out leads through done, which stores both
 * fields; reject is turned into accept, so leaving the dialog never discards the input.
 */
#include "ui/dialogs/Form_EditHeader.h"

#include "documents/Class_EditHeader.h"

#include <QGridLayout>

#include <QVBoxLayout>
#include <algorithm>

namespace vesk {

// Example: "CCCC;1;_" gives the characters "CCCC" and the blank "_", and so the Qt mask "XXXX;_".
QString QtInputMask(const std::string& editMask) {
    // Edit mask: "characters;save literals;blank". Qt keeps only characters and blank.
    std::string chars = editMask.substr(0, editMask.find(';'));
    // The blank is taken only after a second semicolon. In "LL;1" the last semicolon is also the
    // first, so the "1" is not mistaken for the blank and "_" is used.
    std::size_t last = editMask.rfind(';');
    char blank = last != std::string::npos && last + 1 < editMask.size() && last > chars.size()
                     ? editMask[last + 1]
                     : '_';
    QString mask;
    for (char c : chars)
        switch (c) {
        case 'C':
            mask += 'X';
            break; // any character, required (blanks too)
        case 'c':
            mask += 'x';
            break; // any character, optional
        case 'L':
            mask += 'A';
            break; // letter, required
        case 'l':
            mask += 'a';
            break;
        case 'A':
            mask += 'N';
            break; // letter or digit, required
        case 'a':
            mask += 'n';
            break;
        // The two notations use 0 and 9 the opposite way round: 0 is the required digit in the
        // edit mask, 9 in Qt. The swap here and in the next case is intended.
        case '0':
            mask += '9';
            break; // digit, required
        case '9':
            mask += '0';
            break;
        case '#':
            mask += '#';
            break;
        case '>':
            mask += '>';
            break;
        case '<':
            mask += '<';
            break;
        default:
            // Anything else is a literal. The backslash keeps Qt from reading it as a mask
            // character, so "-" becomes "\-".
            mask += '\\';
            mask += QChar::fromLatin1(c);
        }
    mask += ';';
    mask += QChar::fromLatin1(blank);
    return mask;
}

TfmEditHeader::TfmEditHeader(TEditHeader& header, QWidget* owner)
    : TToolDialog(owner), Header(header) {
    setWindowTitle(DlgText(TEditHeader::Caption));

    lbExplain = new QLabel(DlgText(TEditHeader::Explanation), this);
    lbExplain->setWordWrap(true);
    lbExplain->setFixedWidth(280);
    lbSig = new QLabel(DlgText(TEditHeader::SignatureLabel), this);
    lbVer = new QLabel(DlgText(TEditHeader::VersionLabel), this);
    for (QLineEdit** field : {&emSig, &emVer}) {
        *field = new QLineEdit(this);
        (*field)->setInputMask(QtInputMask(TEditHeader::EditMask));
        (*field)->setMaxLength(TEditHeader::MaxLength);
        (*field)->setFixedWidth((*field)->fontMetrics().horizontalAdvance("WWWW") + 16);
    }
    // Each box as wide as the wider caption, so that each caption stands over its own box
    // rather than reaching over the next one.
    const int width =
        std::max({emSig->width(), lbSig->sizeHint().width(), lbVer->sizeHint().width()});
    for (QLineEdit* field : {emSig, emVer})
        field->setFixedWidth(width);
    emSig->setObjectName("emSig");
    emVer->setObjectName("emVer");
    lbSig->setBuddy(emSig);
    lbVer->setBuddy(emVer);
    emSig->setText(DlgText(Header.Signature));
    emVer->setText(DlgText(Header.Version));
    btOK = new QPushButton(tr("&OK"), this);
    btOK->setDefault(true);
    // Set by hand because the change signals are connected only further down, after the texts were
    // filled in.
    btOK->setEnabled(Complete());

    auto* fields = new QGridLayout;
    fields->addWidget(lbSig, 0, 0);
    fields->addWidget(emSig, 1, 0);
    fields->addWidget(lbVer, 0, 1);
    fields->addWidget(emVer, 1, 1);
    fields->setColumnStretch(2, 1);
    auto* layout = new QVBoxLayout(this);
    // Ties the dialog to its size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(lbExplain);
    layout->addLayout(fields);
    layout->addLayout(ButtonRow({btOK}));

    for (QLineEdit* field : {emSig, emVer})
        connect(field, &QLineEdit::textChanged, this, [this] { btOK->setEnabled(Complete()); });
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
}

bool TfmEditHeader::Complete() const {
    // With an input mask this is true only when the required positions are filled.
    return emSig->hasAcceptableInput() && emVer->hasAcceptableInput();
}

void TfmEditHeader::showEvent(QShowEvent* event) {
    TToolDialog::showEvent(event);
    // Done at each showing, after the base class, so that Enter at once accepts the values as they
    // stand.
    btOK->setFocus(Qt::OtherFocusReason);
}

// Qt sends Escape and the window's close button here. While a field is incomplete nothing happens
// and the dialog stays open.
void TfmEditHeader::reject() {
    // There is no Cancel: leaving the dialog any other way is "&OK".
    if (Complete()) accept();
}

void TfmEditHeader::done(int result) {
    // Stored before the base class ends the dialog, and whatever the result is, so the caller
    // finds the new values in place once the dialog has closed.
    Header.Signature = DlgBytes(emSig->text());
    Header.Version = DlgBytes(emVer->text());
    TToolDialog::done(result);
}

} // namespace vesk
