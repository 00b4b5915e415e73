/*
 * Binds the boxes of a page to the fields of the loaded character, in both directions. FrameEnter
 * brings stored values into the controls through the page's FillPage, and the controls' signals
 * send changes back through callbacks registered with OnEdited, OnChosen and OnNumber. Both
 * directions share FFilling: while a TFilling lives, Writing() is false and signals raised by
 * filling or clearing store nothing. Number boxes take a longer way: typing checks the text and
 * sets Pending, and CommitNumber checks it again before the callback stores it. StoreEdit and
 * StoreCombo test PageLoaded() before they touch the character.
 */
#include "ui/pages/Header_Frames.h"

#include "character/Class_NwnPC.h"
#include "character/Class_VeskLists.h"
#include "platform/Header_CodePage.h"
#include "structures/Header_NwnData.h"
#include "structures/Header_NwnDataHL.h"
#include "ui/main/Form_Main.h"

#include <QApplication>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QStyleOptionComboBox>

#include <limits>

namespace vesk {

namespace {
constexpr int FrameWidth = 350;
constexpr int FrameHeight = 320;
constexpr int RowHeight = 21;
} // namespace

// The family is looked up once, on the first call, and kept for the rest of the run. That first
// call needs a running application object, because QFontDatabase works on the application's fonts.
QFont PageFont(bool bold) {
    // DejaVu Sans Condensed runs about as wide as Tahoma, so texts fit the same boxes. One
    // installed family is chosen here: a family list does not survive font inheritance well.
    static const QString family = [] {
        for (const char* name : {"Tahoma", "DejaVu Sans Condensed", "DejaVu Sans"})
            if (QFontDatabase::hasFamily(QLatin1String(name))) return QString::fromLatin1(name);
        return QFont().family();
    }();
    QFont font(family);
    font.setPointSize(8);
    font.setBold(bold);
    return font;
}

int ControlTag(const QObject* control) {
    return control ? control->property("Tag").toInt() : 0;
}

// ---- reaching the character ----------------------------------------------------------------

bool PageLoaded() {
    return fmSkin && fmSkin->DocumentLoaded();
}

// Dereferences fmSkin without a test, so a caller checks PageLoaded() first, as the helpers below
// do.
TNwnPC& PagePC() {
    return *fmSkin->PC;
}

const TVeskLists& PageLists() {
    return *fmSkin->Lists;
}

TUserInterface* PageUI() {
    return fmSkin ? fmSkin->UI : nullptr;
}

// ---- numbers in boxes -------------------------------------------------------------------------

std::optional<std::int64_t> WholeNumber(const QString& text) {
    // A lone sign or an empty text is refused here, before the loop, which would otherwise leave
    // value at 0 and accept it.
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) ++i;
    if (i == text.size()) return std::nullopt;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') return std::nullopt;
        // Tested before the multiplication, since signed overflow is undefined. The limit leaves
        // room for a last digit of 9, so value * 10 + 9 still fits; a text of twenty nines is
        // refused instead of wrapping round.
        if (value > (std::numeric_limits<std::int64_t>::max() - 9) / 10) return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    return text.startsWith(u'-') ? -value : value;
}

bool FitsIntegerType(std::uint8_t type, std::int64_t value) {
    switch (type) {
    case TypeUINT8:
        return value >= 0 && value <= 0xFF;
    case TypeINT8:
        return value >= -128 && value <= 127;
    case TypeUINT16:
        return value >= 0 && value <= 0xFFFF;
    case TypeINT16:
        return value >= -32768 && value <= 32767;
    case TypeUINT32:
        return value >= 0 && value <= std::numeric_limits<std::uint32_t>::max();
    case TypeINT32:
        return value >= std::numeric_limits<std::int32_t>::min() &&
               value <= std::numeric_limits<std::int32_t>::max();
    default:
        return false;
    }
}

std::uint8_t StoredIntegerType(const std::string& label, std::uint8_t type) {
    if (!PageLoaded()) return type;
    const TBicElement* field = PagePC().Data().FindElement(label);
    // The comparison takes the type codes up to TypeINT32 as the integer types. A field that
    // exists with some other type falls through to the type the caller passed.
    if (field->IsValid() && field->Type <= TypeINT32) return field->Type;
    return type;
}

// The cast to 32 unsigned bits matters for large counts: a stored 3000000000 comes out of
// AsInteger as -1294967296 and is shown as 3000000000 again.
QString FieldNumberText(const std::string& label) {
    if (!PageLoaded()) return QString();
    const TBicElement* field = PagePC().Data().FindElement(label);
    if (!field->IsValid()) return QString();
    // AsInteger gives the 32 bits signed: a UINT32 (gold, experience) past 2^31 is positive.
    if (field->Type == TypeUINT32)
        return QString::number(static_cast<std::uint32_t>(field->Value.AsInteger()));
    return QString::number(field->Value.AsInteger());
}

TNumberRange IntegerRange(std::uint8_t type) {
    switch (type) {
    case TypeUINT8:
        return {0, 0xFF};
    case TypeINT8:
        return {-128, 127};
    case TypeUINT16:
        return {0, 0xFFFF};
    case TypeINT16:
        return {-32768, 32767};
    case TypeUINT32:
        return {0, std::numeric_limits<std::uint32_t>::max()};
    case TypeINT32:
        return {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};
    default:
        return {};
    }
}

int NumberTextLength(TNumberRange range) {
    // An empty range, such as IntegerRange gives for a type without integers, needs no characters.
    // For -128 to 127 the ends take 4 and 3 characters, so the answer is 4: the lower end can be
    // the longer one because of its sign.
    if (range.Max < range.Min) return 0;
    const auto length = [](std::int64_t n) { return static_cast<int>(std::to_string(n).size()); };
    return std::max(length(range.Min), length(range.Max));
}

TNumberCheck CheckNumberText(const QString& text, TNumberRange range) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return {TNumberVerdict::Empty, 0};
    const std::optional<std::int64_t> n = WholeNumber(trimmed);
    if (!n) return {TNumberVerdict::NotANumber, 0};
    // The number that was read is handed back with the refusal too, so a caller can tell what lay
    // outside the range. For the empty and the unreadable text the value is just 0.
    if (!range.Holds(*n)) return {TNumberVerdict::OutOfRange, *n};
    return {TNumberVerdict::Accepted, *n};
}

QString RefusalText(const TNumberCheck& check, TNumberRange range) {
    const QString span = QStringLiteral("%1 to %2").arg(range.Min).arg(range.Max);
    switch (check.Verdict) {
    case TNumberVerdict::Accepted:
        return QString();
    case TNumberVerdict::Empty:
        return QStringLiteral("Not stored: the box is empty. Type a whole number from ") + span +
               QStringLiteral("; the field keeps its value.");
    case TNumberVerdict::NotANumber:
        return QStringLiteral("Not stored: not a whole number. Type one from ") + span +
               QStringLiteral("; the field keeps its value.");
    case TNumberVerdict::OutOfRange:
        return QStringLiteral("Not stored: this field holds ") + span +
               QStringLiteral(" only; it keeps its value.");
    }
    return QString();
}

void ShowRefusal(QWidget* box, const QString& reason) {
    if (!box) return;
    const bool refused = !reason.isEmpty();
    // Called on each keystroke of a number box, so nothing is done when mark and tip already
    // agree; setting a style sheet makes Qt restyle the widget. The tip belongs to this function:
    // with an empty reason, a tip set elsewhere is cleared.
    if (box->property("Refused").toBool() == refused && box->toolTip() == reason) return;
    box->setProperty("Refused", refused);
    box->setToolTip(reason);
    box->setStyleSheet(refused ? QStringLiteral("border: 2px solid #d01010;") : QString());
}

bool ShowsRefusal(const QWidget* box) {
    return box && box->property("Refused").toBool();
}

// ---- the binding helpers --------------------------------------------------------------------

int FieldComboIndex(const std::string& label, const std::string& key, const std::string& listName) {
    if (!PageLoaded()) return -1;
    // A label "Race" with no key and no list name looks in the list "Races" under the key "Race".
    // Key and list name come in the opposite order in StoreCombo's parameters, and both are
    // strings, so the compiler does not notice a swap.
    const std::string k = key.empty() ? label : key;
    const std::string list = listName.empty() ? k + "s" : listName;
    const std::int32_t stored = GetElementInt(PagePC().Data(), label);
    return PageLists().LookupInt(list, "index", stored, k);
}

void StoreEdit(QLineEdit* edit, const std::string& label, std::uint8_t type) {
    if (!edit || !PageLoaded()) return;
    TNwnData& data = PagePC().Data();
    // The tag decides how the text is stored. A box with a tag other than 1 or 2 writes nothing,
    // so a new box needs its tag before it is bound here.
    switch (ControlTag(edit)) {
    case 1:
        SetElementText(data, label, FromQt(edit->text()), false, type);
        break;
    case 2: {
        // A number the field cannot hold would be stored cut to its width (-1 as 255): it is
        // refused like any other text, and the box keeps what was typed to show why.
        const TNumberRange range = FieldRange(label, type);
        const TNumberCheck check = CheckNumberText(edit->text(), range);
        ShowRefusal(edit, RefusalText(check, range));
        if (check.Verdict != TNumberVerdict::Accepted) return;
        // The setter takes 32 bits; a UINT32 past 2^31 goes over as the same bits.
        const auto value = static_cast<std::int32_t>(static_cast<std::uint32_t>(check.Value));
        // The comparison is made on the 32-bit pattern: a UINT32 of 3000000000 is -1294967296 both
        // in value and from AsInteger, so the unchanged number is recognised. The type test comes
        // before it, so a field of another type is not taken as unchanged.
        const TBicElement* field = data.FindElement(label);
        if (field->IsValid() && field->Type <= TypeINT32 && field->Value.AsInteger() == value)
            return; // unchanged: nothing to write
        SetElementInt(data, label, value, false, type);
        break;
    }
    default:
        break;
    }
}

TNumberRange FieldRange(const std::string& label, std::uint8_t type) {
    return IntegerRange(StoredIntegerType(label, type));
}

void StoreCombo(QComboBox* combo, const std::string& label, std::uint8_t type,
                const std::string& listName, const std::string& key) {
    if (!combo || !PageLoaded() || combo->currentIndex() < 0) return;
    const std::string k = key.empty() ? label : key;
    const std::string list = listName.empty() ? k + "s" : listName;
    // The reverse of the lookup in FieldComboIndex: there the stored key gives the position, here
    // the position gives the key. Both depend on the combo's items standing in the order of the
    // list's "index" values. An unselected combo (-1) has already been turned away above.
    const std::int32_t n = PageLists().LookupInt(list, k, combo->currentIndex(), "index");
    SetElementInt(PagePC().Data(), label, n, false, type);
}

namespace {

/// The page's drop-down lists are narrow (81 pixels for a domain): a slimmer arrow leaves the
/// names room, so "Destruction" or "PC Movement" show whole.
class TCompactComboStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget) const override {
        if (control == CC_ComboBox) {
            // For a box 81 pixels wide starting at 0, the arrow covers 66 to 79 and the text field
            // 3 to 64, so the two do not overlap. Both are derived from the same arrow width and
            // have to change together.
            const QRect r = option->rect;
            constexpr int arrow = 14;
            if (sub == SC_ComboBoxArrow)
                return {r.right() - arrow, r.top() + 1, arrow, r.height() - 2};
            if (sub == SC_ComboBoxEditField)
                return {r.left() + 3, r.top() + 2, r.width() - arrow - 5, r.height() - 4};
        }
        return QProxyStyle::subControlRect(control, option, sub, widget);
    }
};

QStyle* CompactComboStyle() {
    static TCompactComboStyle* style = [] {
        // Built from the style's name, so the proxy gets a base style of its own; handed the
        // application's style object, it would take ownership of it. Widgets do not own the style
        // given to setStyle, so one shared instance serves the drop-down lists.
        auto* s = new TCompactComboStyle(QApplication::style()->name());
        s->setParent(qApp); // freed with the application
        return s;
    }();
    return style;
}

} // namespace

// ---- TFrameBase ------------------------------------------------------------------------

TFrameBase::TFrameBase(QWidget* parent) : QWidget(parent) {
    setFixedSize(FrameWidth, FrameHeight);
    setFont(PageFont(true));
    // Created before the other controls, because Qt stacks later children on top: the boxes a page
    // adds afterwards lie over the picture.
    imgFrame = new TImage32(this);
    imgFrame->setObjectName(QStringLiteral("imgFrame"));
    imgFrame->setGeometry(0, 0, FrameWidth, FrameHeight);
}

void TFrameBase::FrameEnter() {
    if (!PageLoaded()) return;
    TFilling filling(*this);
    // Lengths first: a box must take the whole stored number it is filled with.
    ResetNumberBoxes();
    FillPage();
}

void TFrameBase::ClearPage() {
    // There is no PageLoaded() test here, so the page can also be emptied when no document is
    // open. The guard has to be in place before the first control is cleared, or the empty texts
    // would be written into the character.
    TFilling filling(*this);
    ClearControls();
    ResetNumberBoxes();
}

void TFrameBase::CommitEdits() {
    // Store runs inside this loop, so it must not register another number box: growing FNumbers
    // would invalidate the iteration.
    for (TNumberBox& box : FNumbers)
        if (box.Pending) CommitNumber(box);
}

void TFrameBase::CommitNumber(TNumberBox& box) {
    // Cleared before the checks, so a refused text is not tried again until it changes. The text
    // stays in the box with its mark, while the field keeps its value.
    box.Pending = false;
    if (!Writing()) return;
    const TNumberRange range = box.Range();
    const TNumberCheck check = CheckNumberText(box.Edit->text(), range);
    ShowRefusal(box.Edit, RefusalText(check, range));
    if (check.Verdict == TNumberVerdict::Accepted) box.Store(check.Value);
}

void TFrameBase::ResetNumberBoxes() {
    for (TNumberBox& box : FNumbers) {
        box.Pending = false;
        // The sign of a signed field and every digit of its range fit, and no more.
        box.Edit->setMaxLength(std::max(1, NumberTextLength(box.Range())));
        ShowRefusal(box.Edit, QString());
    }
}

void TFrameBase::ClearControls() {
    // findChildren also goes into nested widgets and would return the inner edit of an editable
    // combo; that one is skipped, since the combo is reset by the second loop.
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        if (!edit->parentWidget() || !qobject_cast<QComboBox*>(edit->parentWidget())) edit->clear();
    for (QComboBox* combo : findChildren<QComboBox*>())
        combo->setCurrentIndex(-1);
}

QLineEdit* TFrameBase::AddEdit(const char* name, int x, int y, int w, int tag, int maxLength,
                               bool readOnly) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(x, y, w, RowHeight);
    edit->setProperty("Tag", tag);
    if (maxLength > 0) edit->setMaxLength(maxLength);
    edit->setReadOnly(readOnly);
    return edit;
}

TClickEdit* TFrameBase::AddClickEdit(const char* name, int x, int y, int w, int tag,
                                     int maxLength) {
    auto* edit = new TClickEdit(this);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(x, y, w, RowHeight);
    edit->setProperty("Tag", tag);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::ClickFocus); // no tab stop
    edit->setCursor(Qt::PointingHandCursor);
    if (maxLength > 0) edit->setMaxLength(maxLength);
    return edit;
}

QComboBox* TFrameBase::AddCombo(const char* name, int x, int y, int w, int tag) {
    auto* combo = new QComboBox(this);
    combo->setObjectName(QLatin1String(name));
    combo->setGeometry(x, y, w, RowHeight);
    combo->setEditable(false);
    combo->setFont(PageFont(false));
    combo->setStyle(CompactComboStyle());
    combo->setProperty("Tag", tag);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(1);
    // Long names (sound sets, appearances) need a wider list than the box.
    combo->view()->setMinimumWidth(w);
    combo->view()->setTextElideMode(Qt::ElideNone);
    return combo;
}

TImage32* TFrameBase::AddPicture(const char* name, int x, int y, int w, int h) {
    auto* picture = new TImage32(this);
    picture->setObjectName(QLatin1String(name));
    picture->setGeometry(x, y, w, h);
    return picture;
}

void TFrameBase::OnEdited(QLineEdit* edit, std::function<void()> store) {
    // textChanged also fires for texts set by the program, which is why Writing() is asked at the
    // moment of the signal. The callback runs for each change, not just when the box is left.
    connect(edit, &QLineEdit::textChanged, this, [this, store = std::move(store)] {
        if (Writing()) store();
    });
}

void TFrameBase::OnNumber(QLineEdit* edit, std::function<TNumberRange()> range,
                          std::function<void(std::int64_t)> store) {
    // The handlers keep the position and not a reference, because a later push_back may move the
    // boxes to other memory. For the same reason boxes are not to be removed or reordered once
    // they are connected.
    const std::size_t at = FNumbers.size();
    FNumbers.push_back({edit, std::move(range), std::move(store), false});
    edit->setMaxLength(std::max(1, NumberTextLength(FNumbers[at].Range())));
    // Typed text is only checked: a partial number ("-", "1e") must never become a value.
    connect(edit, &QLineEdit::textEdited, this, [this, at] {
        TNumberBox& box = FNumbers[at];
        if (!Writing()) return;
        box.Pending = true;
        const TNumberRange r = box.Range();
        ShowRefusal(box.Edit, RefusalText(CheckNumberText(box.Edit->text(), r), r));
    });
    // A text set by a command (paste, undo, replace) counts as typed as well.
    connect(edit, &QLineEdit::textChanged, this, [this, at] {
        // Without focus no editingFinished will follow, so the number is written at once. With
        // focus it is left pending for editingFinished or CommitEdits.
        if (Writing() && !FNumbers[at].Edit->hasFocus())
            CommitNumber(FNumbers[at]);
        else if (Writing())
            FNumbers[at].Pending = true;
    });
    // Qt sends this on Enter and again when the box loses focus; Pending lets the second signal
    // pass without another write.
    connect(edit, &QLineEdit::editingFinished, this, [this, at] {
        if (FNumbers[at].Pending) CommitNumber(FNumbers[at]);
    });
}

// The number handed to the callback is dropped, because StoreEdit reads and checks the box's text
// itself. The box therefore needs tag 2: with tag 1 it would be stored as text, with tag 0 not at
// all.
void TFrameBase::OnNumberField(QLineEdit* edit, const std::string& label, std::uint8_t type) {
    OnNumber(
        edit, [label, type] { return FieldRange(label, type); },
        [edit, label, type](std::int64_t) { StoreEdit(edit, label, type); });
}

void TFrameBase::OnChosen(QComboBox* combo, std::function<void()> store) {
    connect(combo, &QComboBox::currentIndexChanged, this, [this, store = std::move(store)] {
        if (Writing()) store();
    });
}

void TClickEdit::mouseReleaseEvent(QMouseEvent* event) {
    // The base class finishes with the release first, so a dialog opened from Click does not start
    // in the middle of it. A press that is dragged off the box and released outside does not count
    // as a click.
    QLineEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit Click();
}

} // namespace vesk
