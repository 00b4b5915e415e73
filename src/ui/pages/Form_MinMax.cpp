/*
 * Asks for a new maximum of hit points and shows the range allowed. The constructor takes both
 * limits and the current maximum from the page's character, and a change in the box compares its
 * number with them to enable Set. The dialog stores nothing in the character; it hands back its
 * result and the text of edMax. Without a loaded character exec ends at once as rejected.
 */
#include "ui/pages/Form_MinMax.h"

#include "character/Class_NwnPC.h"
#include "character/Class_RulesChoices.h"
#include "character/Header_NwnDataHL_Rules.h"
#include "ui/pages/Header_Frames.h"

#include <QKeyEvent>

namespace vesk {

// Groups digits by threes and caps large positive values: 999999 gives "999,999", 1000000 gives ">
// 999,999" and -1234 gives "-1,234".
std::string LimitText(long long limit) {
    if (limit > 999999) return "> 999,999";
    std::string digits = std::to_string(limit < 0 ? -limit : limit);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // digits.size() - i counts the digits still to come. For "12345" it is 3 at i = 2, giving
        // "12,345"; i > 0 keeps "123" from starting with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return limit < 0 ? "-" + out : out;
}

TfmMinMax::TfmMinMax(QWidget* parent) : QDialog(parent, Qt::Tool) {
    setObjectName(QStringLiteral("fmMinMax"));
    setWindowTitle(QStringLiteral("MinMax"));
    setFixedSize(252, 173);
    // Child widgets inherit this font, so the two long texts are given the regular one explicitly.
    setFont(PageFont(true));
    const QFont regular = PageFont(false);

    lbMinMax = new QLabel(
        QStringLiteral("Your Max HP cannot be above or below certain limits, based on a strict "
                       "formula of hit point rolls per level, your Constitution bonus, and the "
                       "Toughness Feat. Those limits are:"),
        this);
    lbMinMax->setGeometry(8, 8, 241, 57);
    lbMinMax->setWordWrap(true);
    lbMinMax->setFont(regular);
    lbMinMax->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lbMin = new QLabel(this);
    lbMin->setGeometry(8, 72, 105, 17);
    lbMax = new QLabel(this);
    lbMax->setGeometry(128, 72, 113, 17);
    lbEnter = new QLabel(QStringLiteral("Enter your Max HP and click Set. To edit per-level hit "
                                        "die rolls, use the Classes and Levels Wizard."),
                         this);
    // Three lines in the fonts at hand: the box row sits a little lower than 136.
    lbEnter->setGeometry(8, 96, 241, 39);
    lbEnter->setWordWrap(true);
    lbEnter->setFont(regular);
    lbEnter->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    edMax = new QLineEdit(this);
    edMax->setObjectName(QStringLiteral("edMax"));
    edMax->setGeometry(8, 140, 81, 21);
    btSet = new QPushButton(QStringLiteral("&Set"), this);
    btSet->setGeometry(112, 140, 60, 21);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then click
    // one of them, Cancel included.
    btSet->setAutoDefault(false);
    btCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btCancel->setGeometry(184, 140, 60, 21);
    btCancel->setAutoDefault(false);
    connect(btSet, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(edMax, &QLineEdit::textChanged, this, &TfmMinMax::edMaxChange);
    // Enter presses Set even while it is disabled: the rules then refuse a value out of range.
    connect(edMax, &QLineEdit::returnPressed, this, &QDialog::accept);

    if (PageLoaded()) {
        TNwnData& data = PagePC().Data();
        // Both limits must be set before setText below: textChanged is already connected, so
        // edMaxChange runs at once and compares with them.
        LowerLimit = MaxHitPointsLowerLimit(data);
        UpperLimit = MaxHitPointsUpperLimit(data);
        edMax->setText(QString::number(PagePC().MaxHitPoints()));
        // With the install's tables the limits are the game's; the text says which rules hold.
        if (CurrentHitPointLimits(data).Known)
            lbMinMax->setText(QStringLiteral("Your Max HP cannot be above or below certain "
                                             "limits, by your game's own tables: each level's "
                                             "roll from 1 to its hit die, Constitution and "
                                             "Toughness. Those limits are:"));
    }
    lbMin->setText(QStringLiteral("Min: ") + QString::fromStdString(LimitText(LowerLimit)));
    lbMax->setText(QStringLiteral("Max: ") + QString::fromStdString(LimitText(UpperLimit)));
    // Needed for the case without a character, where setText is skipped and Set would keep its
    // initial enabled state.
    edMaxChange();
    edMax->setFocus();
    if (parent) move(parent->geometry().center() - rect().center());
}

// Without a character the modal loop is never entered; setResult keeps result() in line with the
// value returned.
int TfmMinMax::exec() {
    if (!PageLoaded()) {
        setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

void TfmMinMax::edMaxChange() {
    const std::optional<std::int64_t> n = WholeNumber(edMax->text());
    // Testing n first keeps *n from being read when there is no number. Both ends are allowed:
    // with limits 10 and 40, 10 and 40 enable Set while 9 and 41 disable it.
    btSet->setEnabled(n && *n >= LowerLimit && *n <= UpperLimit);
}

// Enter accepts without looking at btSet, so an accepted result does not prove the number is
// within the limits. Other keys keep QDialog's handling, such as Escape to reject.
void TfmMinMax::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace vesk
