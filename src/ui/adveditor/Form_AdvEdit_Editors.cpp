// The Advanced Editor's value editors: applying in-place edits (name, type, value), the
// STRING memo, the STRREF panel and the byte grid. Every change goes straight into the
// structure and marks its node.
#include "ui/adveditor/Form_AdvEdit.h"

#include "documents/TUserInterface.h"
#include "platform/Header_CodePage.h"
#include "resources/Class_GameInstall.h"

#include <QSignalBlocker>

#include <algorithm>

namespace vesk {

const char* const DeleteStringQuestion = "Delete this entry?";
const char* const InvalidLengthMessage = "Invalid length. Value reset.";
const char* const CodeRefusedMessage =
    "A struct code is a whole number of 32 bits (decimal, or hexadecimal after \"$\" or "
    "\"0x\"; -1 stands for 4294967295).";

namespace {
// Pixels per cell, used for both the width and the height of the byte grid: FillHexGrid divides
// the panel's size by it to get columns and rows.
constexpr int HexCell = 17;
// Counted in chars of the converted std::string, not in QChars of the typed text.
constexpr std::size_t MaxLabel = 16;
// Always two digits, padded with a zero and in capitals: 10 gives "0A".
QString HexText(std::uint8_t b) {
    return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
}
} // namespace

// ---- in-place edits --------------------------------------------------------------------------

void TfmAdvEdit::Refuse(const std::string& why) {
    // The edit that was refused may still be closing (the focus leaving it ends an edit too):
    // the message waits until it has.
    QMetaObject::invokeMethod(
        this,
        [this, why] {
            // The lambda holds its own copy of the text, since the caller's string is gone by the
            // time the event loop runs it. UI is tested at that moment for the same reason.
            if (UI) UI->ShowMessage(why);
        },
        Qt::QueuedConnection);
}

// For a struct entry the text is its code, whatever the column. For an element, column 0 is the
// label, 1 the type, and any other column the value. Text equal to what is already held changes
// nothing and does not mark the node.
void TfmAdvEdit::ApplyEdit(TAENodeRec* node, int column, const QString& text) {
    if (!node || !Document->Loaded) return;
    const std::string s = FromQt(text);
    if (node->Kind == nkEntry) {
        std::int64_t n = 0;
        if (!node->Entry) return;
        if (!ParseWholeNumber(s, n))
            Refuse("\"" + s + "\" is refused. " + CodeRefusedMessage);
        else if (static_cast<std::uint32_t>(n) != node->Entry->Code) {
            // WillChange comes before the write here and in every editor below, because Undo needs
            // the state from before the change. Modify follows once the new value is in place.
            Document->Data.WillChange(node->Entry);
            node->Entry->Code = static_cast<std::uint32_t>(n);
            Modify(node);
        }
        // Runs after a refusal too, so that the row goes back to the code actually held.
        Model->Redraw(node);
        return;
    }
    TBicElement* e = node->Element;
    if (!e) return;
    if (column == 0) {
        // Cut first, so that both comparisons below work on the label as it would be stored: a
        // 20-character name whose first 16 equal the present label is no change.
        const std::string label = s.substr(0, MaxLabel);
        // An Element without a label is invalid and the editing operations would pass it by,
        // so an empty name is refused and the label stays.
        if (label.empty() || label == e->Label) return;
        if (ElementLabelled(e->Owner, label, e)) {
            Refuse(LabelTakenMessage(label));
            return;
        }
        Document->Data.WillChange(e);
        e->Label = label;
        Modify(node);
        ShowExplanation(label);
    } else if (column == 1) {
        // The position in the list is itself the type code, so the order of TypeListItems must
        // follow the numbering of the types. Text not in the list gives -1 and is ignored.
        const int code = static_cast<int>(TypeListItems().indexOf(text));
        if (code < 0 || text == QString::fromStdString(TypeName(e->Type))) return;
        TNwnData& data = Document->Data;
        {
            // The inner block closes the edit step and the hourglass before the tree is rebuilt by
            // Reinit below.
            TUIHourglass busy(UI);
            TEditStep step(data); // the type change with what it empties and makes
            data.WillChange(e);
            // A struct or list is taken apart while the value still has its old type. The contents
            // go first, then the pointer is nulled, so that ValueChangeType does not meet a link
            // to something already removed.
            if (e->Type == TypeCAPREF) {
                data.ClearStruct(e);
                if (e->Value.Struct()) data.RemoveEntry(e->Value.Struct());
                e->Value.SetStruct(nullptr);
                // The child nodes carry pointers to the entries and elements just removed, so they
                // have to go as well.
                Model->RemoveChildren(node);
            } else if (e->Type == TypeLIST) {
                data.ClearList(e->Value.List());
                // The link is cut on both sides: the list forgets its element here, the element
                // its list on the next line.
                if (e->Value.List()) e->Value.List()->OwnerElement = nullptr;
                e->Value.SetList(nullptr);
                Model->RemoveChildren(node);
            }
            ValueChangeType(e->Value, static_cast<std::uint8_t>(code));
            // Read back from the value instead of taken from the code, so that element and value
            // cannot disagree about the type.
            e->Type = e->Value.Type();
            if (e->Type == TypeCAPREF) {
                TBicEntry templ;
                templ.Code = 0;
                e->Value.SetStruct(data.AddEntry(&templ));
            } else if (e->Type == TypeLIST) {
                // A struct is linked by storing AddEntry's result in the value; a list is tied to
                // its element through OwnerElement in the template instead.
                TBicList templ;
                templ.OwnerElement = e;
                data.AddList(&templ);
            }
        }
        Model->Reinit(node);
        Modify(node);
        // The selection has not moved, so nothing else asks for the panel that suits the new type.
        if (SelectedNode() == node) VTChange();
    } else if (e->Type <= TypeRESREF && s != ValueToText(e->Value)) {
        // The refusal is asked for first, so refused text never reaches WillChange. The comma then
        // runs WillChange before ValueFromText, whose result alone decides whether the node is
        // marked.
        if (const std::string why = ValueRefusal(e->Value, s); !why.empty())
            Refuse(why + "\rThe value stays " + ValueToText(e->Value) + ".");
        else if (Document->Data.WillChange(e), ValueFromText(e->Value, s))
            Modify(node);
    }
    Model->Redraw(node);
}

// ---- STRING memo -----------------------------------------------------------------------------

void TfmAdvEdit::meSTRINGChange() {
    // Updating marks changes made by the program, which must not be written back as if typed.
    if (Updating) return;
    TAENodeRec* node = SelectedNode();
    if (!node || !node->Element || node->Element->Type != TypeSTRING) return;
    Document->Data.WillChange(node->Element);
    node->Element->Value.SetText(FromQt(meSTRING->toPlainText()));
    Modify(node);
}

// ---- STRREF panel ----------------------------------------------------------------------------

void TfmAdvEdit::FillStrRefPanel() {
    TAENodeRec* node = SelectedNode();
    if (!node || node->Kind != nkStrRef) return;
    // The controls first get a common state; the two branches below then adjust it to the number
    // of strings.
    SetMemoEnabled(meSTRREF, true);
    edSTRREF_Lang->setEnabled(true);
    edSTRREF_Lang->setBackgroundRole(QPalette::Base);
    btSTRREF_Back->setEnabled(false);
    btSTRREF_Next->setEnabled(false);
    btSTRREF_New->setEnabled(true);
    btSTRREF_Del->setEnabled(true);
    if (!pnSTRREF->isVisible()) ShowEditPanel(pnSTRREF);
    const TBicStrRef& ref = node->Element->Value.StrRef();
    const int count = ref.Count();
    {
        // Without this, setting the text would call StrRefNumberChange as if the user had typed
        // the number.
        const QSignalBlocker quiet(edSTRREF_Ref);
        edSTRREF_Ref->setText(CodeText(ref.StringRef));
        edSTRREF_Ref->setStyleSheet(QString());
    }
    // The game's text of a number alone, greyed: it stays out of the file until typed.
    meSTRREF->setPlaceholderText(ToQt(TalkTableTextOf(node->Element->Value)));
    if (count == 0) {
        edSTRREF_Lang->clear();
        meSTRREF->clear();
        edSTRREF_Lang->setEnabled(false);
        edSTRREF_Lang->setBackgroundRole(QPalette::Button);
        SetMemoEnabled(meSTRREF, false);
        btSTRREF_Del->setEnabled(false);
        node->StringIndex = -1;
    } else {
        // Settled before the fields are filled, because StrRefChange writes to the string this
        // index names. With 3 strings an index of 5 becomes 2, and the -1 left by an empty panel
        // becomes 0.
        node->StringIndex = std::clamp(node->StringIndex, 0, count - 1);
        const int i = node->StringIndex;
        edSTRREF_Lang->setText(QString::number(ref.LanguageAt(i)));
        meSTRREF->setPlainText(ToQt(ref.TextAt(i)));
        btSTRREF_Next->setEnabled(i < count - 1);
        btSTRREF_New->setEnabled(count < MaxLanguages);
        btSTRREF_Back->setEnabled(i > 0);
    }
    Model->Redraw(node);
}

// Serves both the language field (true) and the text memo (false), writing to the string that
// StringIndex names.
void TfmAdvEdit::StrRefChange(bool language) {
    if (Updating) return;
    TAENodeRec* node = SelectedNode();
    if (!node || node->Kind != nkStrRef || node->StringIndex < 0) return;
    TBicStrRef& ref = node->Element->Value.StrRef();
    // The index belongs to the node, not to the string list, so it is checked against the present
    // count before use.
    if (ref.Count() == 0 || node->StringIndex >= ref.Count()) return;
    if (language) {
        std::int64_t n = 0;
        if (!ParseWholeNumber(FromQt(edSTRREF_Lang->text()), n)) {
            // Kept before the field is overwritten, as the message quotes it. Setting "0" calls
            // this method again, and that inner call stores the language and marks the node, so
            // the outer one just returns.
            const QString typed = edSTRREF_Lang->text();
            edSTRREF_Lang->setText(QStringLiteral("0")); // sets language 0 in turn
            edSTRREF_Lang->selectAll();
            StatusBar->showMessage(
                QStringLiteral("Language \"%1\" is not a whole number: the language is 0.")
                    .arg(typed));
            return;
        }
        Document->Data.WillChange(node->Element);
        ref.SetLanguageAt(node->StringIndex, static_cast<std::int32_t>(n));
    } else {
        Document->Data.WillChange(node->Element);
        ref.SetTextAt(node->StringIndex, FromQt(meSTRREF->toPlainText()));
    }
    Modify(node);
}

void TfmAdvEdit::StrRefNumberChange() {
    if (Updating) return;
    TAENodeRec* node = SelectedNode();
    if (!node || node->Kind != nkStrRef) return;
    TBicStrRef& ref = node->Element->Value.StrRef();
    std::int64_t n = 0;
    const std::string typed = FromQt(edSTRREF_Ref->text());
    const bool refused = !ParseWholeNumber(typed, n);
    edSTRREF_Ref->setStyleSheet(refused ? QStringLiteral("color: red") : QString());
    if (refused) {
        // Said while typing, in the field and the status line: a half-typed number is no
        // reason for a box.
        StatusBar->showMessage(
            QStringLiteral("Talk table number \"%1\" refused: a whole number of 32 bits, or "
                           "-1 for none. It stays %2.")
                .arg(edSTRREF_Ref->text(), CodeText(ref.StringRef)));
        return;
    }
    // Replaces a refusal that an earlier keystroke may have left in the status line.
    StatusBar->showMessage(NodePath(*node));
    // Compared as 32 bits, so "-1" typed over a stored 4294967295 is no change.
    if (static_cast<std::uint32_t>(n) == ref.StringRef) return;
    Document->Data.WillChange(node->Element);
    ref.StringRef = static_cast<std::uint32_t>(n);
    meSTRREF->setPlaceholderText(ToQt(TalkTableTextOf(node->Element->Value)));
    Modify(node);
}

// Takes any index: FillStrRefPanel clamps it to the strings present, or sets -1 when there are
// none.
void TfmAdvEdit::ShowStrRefString(int index) {
    TAENodeRec* node = SelectedNode();
    if (!node || node->Kind != nkStrRef) return;
    node->StringIndex = index;
    FillStrRefPanel();
}

void TfmAdvEdit::btSTRREF_BackClick() {
    TAENodeRec* node = SelectedNode();
    if (node && node->Kind == nkStrRef && node->StringIndex > 0)
        ShowStrRefString(node->StringIndex - 1);
}

void TfmAdvEdit::btSTRREF_NextClick() {
    TAENodeRec* node = SelectedNode();
    if (node && node->Kind == nkStrRef &&
        node->StringIndex < node->Element->Value.StrRef().Count() - 1)
        ShowStrRefString(node->StringIndex + 1);
}

void TfmAdvEdit::btSTRREF_NewClick() {
    TAENodeRec* node = SelectedNode();
    if (!node || node->Kind != nkStrRef) return;
    TBicStrRef& ref = node->Element->Value.StrRef();
    // The same limit by which FillStrRefPanel disables the button.
    if (ref.Count() >= MaxLanguages) return;
    Document->Data.WillChange(node->Element);
    ref.AddString(std::string(), 0);
    Modify(node); // also when the panel shows nothing new (an empty string after an empty one)
    ShowStrRefString(ref.Count() - 1);
}

void TfmAdvEdit::btSTRREF_DelClick() {
    TAENodeRec* node = SelectedNode();
    if (!node || node->Kind != nkStrRef) return;
    // Without a UI nobody can confirm, so nothing is deleted.
    if (!UI || UI->MessageDlg(DeleteStringQuestion, TMsgDlgType::Confirmation, mbYes | mbNo) !=
                   TModalResult::Yes)
        return;
    TBicStrRef& ref = node->Element->Value.StrRef();
    Document->Data.WillChange(node->Element); // the last string too comes back with Undo
    if (ref.Count() < 2)
        ref.Reset(true);
    else
        ref.DeleteString(node->StringIndex);
    Modify(node); // deleting the last string leaves nothing to write back
    // Steps to the string before the deleted one: after deleting index 2 of 3, index 1 is shown;
    // after deleting index 0, the new first string.
    ShowStrRefString(ref.Count() > 0 ? std::max(node->StringIndex - 1, 0) : -1);
}

// ---- byte grid -------------------------------------------------------------------------------

int TfmAdvEdit::ByteCount() const {
    // Gives 0 for a node without bytes, so the callers find every cell to lie past the end.
    TAENodeRec* node = SelectedNode();
    if (!node || node->Kind != nkData) return 0;
    return static_cast<int>(node->Element->Value.Bytes().size());
}

void TfmAdvEdit::FillHexGrid() {
    TAENodeRec* node = SelectedNode();
    if (!node || node->Kind != nkData) return;
    // At least one column, however narrow the panel: the cell arithmetic divides by it.
    int columns = sgHEX->width() / HexCell - 1;
    // The viewport leaves out a scroll bar, so the smaller count wins: a width of 300 allows 16
    // columns, but a viewport of 250 only 14.
    const int visible = sgHEX->viewport()->width() / HexCell;
    if (visible < columns) columns = visible;
    FHexColumns = std::max(1, columns);
    const int rows = sgHEX->height() / HexCell + 5;
    PendingHexDigit = 0;
    const auto& bytes = node->Element->Value.Bytes();
    const int n = static_cast<int>(bytes.size());
    // Rounded up, so a partly filled last row counts: 20 bytes in 16 columns need 2 rows.
    const int needed = (n + FHexColumns - 1) / FHexColumns;
    // Rebuilding the grid moves the current cell; the flag keeps HexCellSelected out until the
    // cells are complete. ShowHexPosition is therefore called by hand at the end.
    FHexMoving = true;
    sgHEX->clear();
    sgHEX->setColumnCount(FHexColumns);
    sgHEX->setRowCount(std::max(rows, needed));
    for (int r = 0; r < sgHEX->rowCount(); ++r)
        for (int c = 0; c < FHexColumns; ++c) {
            const int p = r * FHexColumns + c;
            auto* item = new QTableWidgetItem();
            item->setTextAlignment(Qt::AlignCenter);
            if (p < n)
                item->setText(HexText(bytes[static_cast<std::size_t>(p)]));
            else
                item->setFlags(Qt::NoItemFlags); // beyond the last byte: not selectable
            // The table takes ownership of the item, and clear() above deletes those of the
            // previous fill.
            sgHEX->setItem(r, c, item);
        }
    sgHEX->setCurrentCell(0, 0);
    FHexMoving = false;
    ShowHexPosition(0);
}

void TfmAdvEdit::ShowHexPosition(int p) {
    TAENodeRec* node = SelectedNode();
    if (!node || node->Kind != nkData) return;
    const auto& bytes = node->Element->Value.Bytes();
    const int n = static_cast<int>(bytes.size());
    edHEX_Len->setText(QString::number(n));
    edHEX_Pos->setText(QString::number(p));
    if (n > 0 && p < n)
        edHEX_8Bit->setText(QString::number(bytes[static_cast<std::size_t>(p)]));
    else
        edHEX_8Bit->clear(); // not the byte of the node shown before
    // The 32-bit value needs four bytes from p on: with 8 bytes, position 4 still has one and
    // position 5 does not.
    if (p + 3 < n) {
        std::uint32_t v = 0;
        // Lowest byte first, so the loop starts at the last of the four: 01 02 00 00 gives 513.
        // The result is shown signed, FF FF FF FF as -1, while the single byte above is shown as 0
        // to 255.
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | bytes[static_cast<std::size_t>(p + i)];
        edHEX_32Bit->setText(QString::number(static_cast<std::int32_t>(v)));
    } else {
        edHEX_32Bit->clear();
    }
}

void TfmAdvEdit::HexCellSelected(int row, int column, int previousRow, int previousColumn) {
    if (FHexMoving || row < 0 || column < 0) return;
    const int p = row * FHexColumns + column;
    if (p >= ByteCount()) {
        // A cell past the last byte is not accepted: the cursor goes back, with the flag set so
        // that this move does not call the handler again.
        FHexMoving = true;
        sgHEX->setCurrentCell(previousRow, previousColumn);
        FHexMoving = false;
        return;
    }
    if (PendingHexDigit) {
        FillHexGrid(); // the half-typed byte is dropped
        // The refill put the cursor on the first cell, so the chosen one is set again.
        FHexMoving = true;
        sgHEX->setCurrentCell(row, column);
        FHexMoving = false;
    }
    ShowHexPosition(p);
}

void TfmAdvEdit::HexKeyPress(QChar c) {
    TAENodeRec* node = SelectedNode();
    if (!node || node->Kind != nkData) return;
    // A character outside Latin-1 becomes 0 here and so fails the digit test.
    const char ch = c.toUpper().toLatin1();
    const int row = sgHEX->currentRow(), column = sgHEX->currentColumn();
    const int p = row * FHexColumns + column;
    const int n = ByteCount();
    if (row < 0 || column < 0 || p >= n) return;
    const bool digit = (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'F');
    if (!digit) {
        StatusBar->showMessage(
            QStringLiteral("\"%1\" is not a hexadecimal digit: a byte takes two of 0-9 and A-F.")
                .arg(c));
        return;
    }
    StatusBar->showMessage(NodePath(*node));
    // The first digit is only shown in its cell; the bytes change with the second. The character
    // is stored, not its value, so a typed "0" is still distinct from none pending.
    if (!PendingHexDigit) {
        PendingHexDigit = ch;
        sgHEX->item(row, column)->setText(QString(QLatin1Char(ch)));
        return;
    }
    // Relies on the digits coming before the letters in ASCII: "7" then "B" gives 7 * 16 + 11 =
    // 123.
    auto value = [](char d) { return d <= '9' ? d - '0' : d - 'A' + 10; };
    const auto byte = static_cast<std::uint8_t>(value(PendingHexDigit) * 16 + value(ch));
    std::vector<std::uint8_t> bytes = node->Element->Value.Bytes();
    bytes[static_cast<std::size_t>(p)] = byte;
    Document->Data.WillChange(node->Element);
    node->Element->Value.SetBytes(std::move(bytes));
    PendingHexDigit = 0;
    sgHEX->item(row, column)->setText(HexText(byte));
    Modify(node);
    int next = p;
    if (p < n - 1) {
        next = p + 1;
        FHexMoving = true;
        // Wraps to the next row: with 16 columns, position 16 is row 1, column 0. On the last byte
        // the cursor stays where it is.
        sgHEX->setCurrentCell(next / FHexColumns, next % FHexColumns);
        FHexMoving = false;
    }
    ShowHexPosition(next);
}

void TfmAdvEdit::btHEX_SetClick() {
    TAENodeRec* node = SelectedNode();
    if (!node || node->Kind != nkData) return;
    bool ok = false;
    const int n = edHEX_Len->text().trimmed().toInt(&ok);
    // Lengths from 1 to 9999 are accepted; otherwise the field returns to the present length and
    // the bytes are untouched.
    if (!ok || n <= 0 || n >= 10000) {
        if (UI) UI->ShowMessage(InvalidLengthMessage);
        edHEX_Len->setText(QString::number(ByteCount()));
        return;
    }
    std::vector<std::uint8_t> bytes = node->Element->Value.Bytes();
    // Shortening drops bytes from the end, lengthening appends zeros: going from 4 to 6 keeps the
    // four and adds two.
    bytes.resize(static_cast<std::size_t>(n), 0);
    Document->Data.WillChange(node->Element);
    node->Element->Value.SetBytes(std::move(bytes));
    Modify(node);
    FillHexGrid();
}

} // namespace vesk
