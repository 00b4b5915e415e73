/*
 * Turns the values and nodes of the Advanced Editor's tree into text and back, and edits single
 * cells through a delegate. Going out, NodeText makes the three column texts of a node record.
 * Coming back, TPropertyEditLink opens a field or a type list over a cell and hands the entered
 * text to its Apply callback, changing no value itself. Conversions between a value and its text
 * pass through wrappers that hold the thread's number format at "." while they run, and
 * ValueRefusal tries a text on a probe value to explain why it would not fit. The remaining
 * functions derive export names, explanation texts and node paths.
 */
#include "ui/adveditor/Header_AdvEdit.h"

#include "ui/adveditor/Class_AETree.h"

#include "documents/Class_NwnFile.h"
#include "platform/Header_CodePage.h"
#include "resources/Class_GameInstall.h"
#include "structures/Class_NwnData.h"
#include "structures/Header_NwnData.h"

#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>

#include <cctype>
#include <cstdlib>

namespace vesk {

// A type code outside the listed cases also ends up as nkValue, so a caller cannot tell an unknown
// type from a plain number by the kind alone.
TAENodeKind KindOfType(std::uint8_t type) {
    switch (type) {
    case TypeSTRING:
        return nkString;
    case TypeRESREF:
        return nkResRef;
    case TypeSTRREF:
        return nkStrRef;
    case TypeDATREF:
        return nkData;
    case TypeCAPREF:
        return nkCapRef;
    case TypeLIST:
        return nkList;
    default:
        return nkValue;
    }
}

// Built once, on the first call. The loop runs over the codes without a gap because setEditorData
// uses the type code itself as the position in the list.
const QStringList& TypeListItems() {
    static const QStringList items = [] {
        QStringList l;
        for (int t = TypeUINT8; t <= TypeLIST; ++t)
            l << QString::fromStdString(TypeName(t));
        return l;
    }();
    return items;
}

// ---- numbers with "." ------------------------------------------------------------------------

namespace {
// One locale object serves the whole process and is never freed. Should newlocale fail, the result
// is null, and uselocale with null only reports the current locale, so a scope then leaves the
// number format as it was.
locale_t CNumericLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}
} // namespace

// uselocale changes the calling thread only and returns what was in force, which the destructor
// puts back. Scopes may therefore nest, as long as they end in reverse order of their making,
// which local variables guarantee.
TCNumericScope::TCNumericScope() : Previous(uselocale(CNumericLocale())) {}

TCNumericScope::~TCNumericScope() {
    uselocale(Previous);
}

std::string ValueToText(const TBicVariant& value) {
    TCNumericScope scope;
    return value.ToText();
}

bool ValueFromText(TBicVariant& value, const std::string& text) {
    TCNumericScope scope;
    return value.FromText(text);
}

void ValueChangeType(TBicVariant& value, std::uint8_t type) {
    TCNumericScope scope;
    value.ChangeType(type);
}

// The text is read by an INT64 probe, so that a number too big for 32 bits is still seen at its
// full size and can be refused. "$FFFFFFFF" gives 4294967295 and passes; "5000000000" is above
// UINT32_MAX and fails. The output is written only on success.
bool ParseWholeNumber(const std::string& text, std::int64_t& out) {
    TBicVariant probe;
    probe.SetType(TypeINT64);
    if (!ValueFromText(probe, text)) return false;
    const std::int64_t n = probe.AsInt64();
    // Hexadecimal reads as a bit pattern of 64 bits; a 32-bit pattern stays as typed.
    if (n < INT32_MIN || n > static_cast<std::int64_t>(UINT32_MAX)) return false;
    out = n;
    return true;
}

// ---- refused values ---------------------------------------------------------------------------

namespace {
constexpr std::size_t MaxResRefLength = 16;

// A whole number as the runtime writes one: a sign and decimal digits, or "$" or "0x" and
// hexadecimal digits.
bool LooksWhole(const std::string& text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    bool hex = false;
    // The position may equal the length here, after a lone sign or for an empty text. compare
    // allows that and finds no match, and the length test after the prefix then refuses the text,
    // as it does a bare "$" or "0x".
    if (text.compare(i, 1, "$") == 0) {
        hex = true;
        i += 1;
    } else if (text.compare(i, 2, "0x") == 0 || text.compare(i, 2, "0X") == 0) {
        hex = true;
        i += 2;
    }
    if (i >= text.size()) return false;
    for (; i < text.size(); ++i) {
        // The character tests of the C library are defined only for unsigned char values, so a
        // byte above 0x7F has to be converted before it is passed on.
        const auto c = static_cast<unsigned char>(text[i]);
        if (!(hex ? std::isxdigit(c) : std::isdigit(c))) return false;
    }
    return true;
}

// Tells a number of too great a size from a text that is no number. strtod consumes "1e400" to its
// end although the result overflows, so that text counts as a number, while "1.5x" stops at the
// "x" and does not.
bool LooksNumber(const std::string& text) {
    if (text.empty()) return false;
    TCNumericScope scope;
    char* end = nullptr;
    (void)std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size();
}

// Tries the text on a fresh value of the type, which leaves the value being edited untouched
// whether the text is accepted or not.
bool Accepts(std::uint8_t type, const std::string& text) {
    TBicVariant probe;
    probe.SetType(type);
    return ValueFromText(probe, text);
}
} // namespace

// Only the type of the value is looked at, not its content. The numeric cases first ask whether
// the text is accepted, and only then sort the refusal into one of two messages: a text with the
// wrong form, or a well-formed number out of range.
std::string ValueRefusal(const TBicVariant& value, const std::string& text) {
    const std::uint8_t type = value.Type();
    const std::string name = TypeName(type);
    const std::string quoted = "\"" + text + "\"";
    const char* const notWhole =
        " is not a whole number (decimal, or hexadecimal after \"$\" or \"0x\").";
    switch (type) {
    case TypeUINT8:
    case TypeUINT16:
    case TypeUINT32:
    case TypeINT8:
    case TypeINT16:
    case TypeINT32: {
        std::int64_t n = 0;
        // Both tests are needed: the first limits the number to 32 bits, the second applies the
        // rules of the type itself. For "5000000000" the first fails, LooksWhole still agrees, and
        // the message names the range.
        if (ParseWholeNumber(text, n) && Accepts(type, text)) return {};
        if (!LooksWhole(text)) return quoted + notWhole;
        // Indexed by the type code, so the order of the texts has to follow the codes: each
        // unsigned type is followed by the signed type of the same width.
        static const char* const ranges[] = {"0 to 255",        "-128 to 127",
                                             "0 to 65535",      "-32768 to 32767",
                                             "0 to 4294967295", "-2147483648 to 2147483647"};
        return Trim(text) + " is outside the range of " + name + ", " + ranges[type] + ".";
    }
    case TypeUINT64:
    case TypeINT64:
        if (Accepts(type, text)) return {};
        if (!LooksWhole(text)) return quoted + notWhole;
        return Trim(text) + " is outside the range of " + name +
               ", -9223372036854775808 to 9223372036854775807.";
    case TypeFLOAT:
    case TypeDOUBLE:
        if (Accepts(type, text)) return {};
        if (!LooksNumber(text)) return quoted + " is not a number (decimals after \".\").";
        return Trim(text) + " is outside the range of " + name +
               (type == TypeFLOAT ? ", -3.4E38 to 3.4E38." : ", -1.7E308 to 1.7E308.");
    case TypeRESREF:
        // The length counts bytes, and exactly 16 still fits.
        if (text.size() <= MaxResRefLength) return {};
        return Format("A ResRef holds at most %d characters; %s has %d.",
                      static_cast<int>(MaxResRefLength), quoted.c_str(),
                      static_cast<int>(text.size()));
    case TypeDATREF:
        return "Raw data is edited in the byte grid.";
    // Types without a case here, strings among them, get the empty text, which means no objection.
    default:
        return {};
    }
}

std::string LabelTakenMessage(const std::string& label) {
    return "This Entry already holds an Element labelled \"" + label +
           "\".\rThe labels of one Entry must differ (letter case does not count).";
}

// ---- names of Entries ---------------------------------------------------------------------------

std::string EntryName(const TBicEntry* entry) {
    // The order of the labels is their rank. A label that is absent, holds another type or has
    // only blanks as its text does not end the search; the next one is tried.
    for (const char* label : {"Tag", "Label", "TemplateResRef"}) {
        const TBicElement* e = ElementLabelled(entry, label);
        if (!e) continue;
        std::string t;
        if (e->Type == TypeSTRING || e->Type == TypeRESREF)
            t = std::string(e->Value.TextView());
        else if (e->Type == TypeSTRREF)
            t = e->Value.StrRef().FirstText();
        // The name is shown in a single row of the tree, so line breaks and tabs become blanks.
        // This comes before Trim, so a text made of nothing else ends up empty and is passed over.
        for (char& c : t)
            if (c == '\r' || c == '\n' || c == '\t') c = ' ';
        t = Trim(t);
        if (!t.empty()) return t;
    }
    return {};
}

std::string ExportBaseName(const TBicEntry* entry, const std::string& listLabel, int index) {
    std::string raw = EntryName(entry);
    if (raw.empty() && !listLabel.empty())
        raw = index < 0 ? listLabel : listLabel + "_" + std::to_string(index);
    // A name from the file's own texts: nothing in it may reach another folder or a device.
    std::string out;
    // Each run of other characters becomes one "_", and none is put at the start. "Fine Sword +1"
    // gives "fine_sword_1": the blank adds the "_", and the "+" after it adds no second one. Bytes
    // from 0x80 up count as other characters whatever the locale says of them.
    for (const char c : raw) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x80 && (std::isalnum(u) || c == '_' || c == '-'))
            out += static_cast<char>(std::tolower(u));
        else if (!out.empty() && out.back() != '_')
            out += '_';
    }
    while (!out.empty() && out.back() == '_')
        out.pop_back();
    if (out.size() > MaxResRefLength) out.resize(MaxResRefLength);
    return out.empty() ? std::string("entry") : out;
}

// ---- the open filter ----------------------------------------------------------------------------

namespace {
// An empty part is kept, since the position of a part carries its meaning: descriptions and
// patterns alternate. A text without a bar gives one part.
std::vector<std::string> FilterParts(const std::string& filter) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = filter.find('|', start);
        parts.push_back(filter.substr(start, bar == std::string::npos ? bar : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return parts;
}
} // namespace

// Filter indexes start at 1 and each filter takes two parts, so index 3 looks at part 4, its
// description. An index below 1 would wrap to a huge position, but the first test ends the
// expression before the position is used. The description is compared word for word, so its
// wording in OpenFilter has to stay the same as here.
bool OpensFromList(int filterIndex) {
    const std::vector<std::string> parts = FilterParts(OpenFilter);
    const auto at = static_cast<std::size_t>(2 * (filterIndex - 1));
    return filterIndex >= 1 && at < parts.size() && parts[at] == "From List in file";
}

// ---- cell texts -------------------------------------------------------------------------------

std::string StrRefText(const TBicStrRef& ref, int index) {
    if (ref.Count() == 0) return "[0]";
    // An index that no longer fits, for instance after strings were removed, falls back to the
    // first string. The count in front starts at 1: index 1 of three strings in language 0 shows
    // as "[2/3:0]".
    if (index < 0 || index >= ref.Count()) index = 0;
    const std::string text = ref.TextAt(index);
    return Format("[%d/%d:%d]  ", index + 1, ref.Count(), ref.LanguageAt(index)) +
           (text.empty() ? std::string("[Blank]") : text);
}

// setEditorData fills the field from this as well, so the cell and its editor show a code in the
// same form.
QString CodeText(std::uint32_t code) {
    return QString::number(static_cast<std::int32_t>(code));
}

QString NodeText(const TAENodeRec& node, int column) {
    if (node.Kind == nkEntry) {
        if (!node.Entry) return QString();
        switch (column) {
        case 0: {
            const QString number = QStringLiteral("Entry %1").arg(node.Entry->Index);
            if (!node.Parent || node.Parent->Kind != nkList) return number;
            // In a List: its place there, then what names it; without a name, the writing
            // order (always in the row's tip).
            QString name = ToQt(EntryName(node.Entry));
            // Names up to 32 characters stay whole; a longer one is cut to 30 and gets three dots,
            // 33 in all.
            if (name.size() > 32) name = name.left(30) + QStringLiteral("...");
            // The row number goes in first and the name last, so a "%1" inside a name is not taken
            // for a place to fill.
            return QStringLiteral("[%1] %2").arg(node.Row).arg(name.isEmpty() ? number : name);
        }
        case 1:
            return QStringLiteral("ENTRY");
        default:
            return CodeText(node.Entry->Code);
        }
    }
    const TBicElement* e = node.Element;
    if (!e) return QString();
    switch (column) {
    case 0:
        return ToQt(e->Label);
    case 1:
        return QString::fromStdString(TypeName(e->Type));
    default:
        break;
    }
    switch (node.Kind) {
    case nkStrRef:
        // A number into the talk table alone: the number with the game's text for it.
        if (const std::string talk = TalkTableTextOf(e->Value); !talk.empty())
            return QStringLiteral("(%1) ").arg(e->Value.StrRef().StringRef) + ToQt(talk);
        return ToQt(StrRefText(e->Value.StrRef(), node.StringIndex));
    case nkCapRef:
        return e->Value.Struct() ? CodeText(e->Value.Struct()->Code) : QStringLiteral("0");
    case nkList:
        return QStringLiteral("( %1 )").arg(e->Value.List() ? e->Value.List()->Count() : 0);
    default:
        // Reached by plain numbers, strings, ResRefs and raw data, which all show the value's own
        // text.
        return ToQt(ValueToText(e->Value));
    }
}

// ---- explanations ------------------------------------------------------------------------------

TExplainTable LoadExplainTable(const QString& fileName) {
    // The lines keep their order and repeated names stay in the table; ExplainLookup takes the
    // first match. A file that cannot be opened gives the same empty table as an empty one.
    TExplainTable table;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return table;
    const QByteArray all = file.readAll();
    for (QByteArray line : all.split('\n')) {
        if (line.endsWith('\r')) line.chop(1);
        const int eq = line.indexOf('=');
        // This drops lines without "=" and lines with nothing before it. Only the first "="
        // divides, so "a=b=c" gives the name "a" and the value "b=c".
        if (eq <= 0) continue;
        table.emplace_back(line.left(eq).toStdString(), line.mid(eq + 1).toStdString());
    }
    return table;
}

QString ExplainLookup(const TExplainTable& table, const QString& helpFolder,
                      const std::string& key) {
    std::string value;
    for (const auto& [name, text] : table)
        if (SameText(name, key)) {
            value = text;
            break;
        }
    // A key that is not in the table arrives here with an empty value and gives an empty text. The
    // emptiness test has to come before the look at the first character.
    if (value.empty() || value[0] != '>') return ToQt(value);
    const QString name = ToQt(value.substr(1));
    const QString path = helpFolder + name;
    if (!QFileInfo(path).isFile()) return name;
    if (name.endsWith(QLatin1String(".html"), Qt::CaseInsensitive) ||
        name.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive))
        return QStringLiteral("file://") + path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return name;
    return ToQt(file.readAll().toStdString());
}

// ---- paths -------------------------------------------------------------------------------------

QString NodePath(const TAENodeRec& node) {
    const TAENodeRec* n = &node;
    QString suffix;
    if (n->Kind == nkEntry) {
        if (!n->Parent || n->Parent->Kind != nkList) return QString();
        suffix = QStringLiteral(" (Entry %1)").arg(n->Row);
        n = n->Parent;
    }
    QStringList steps;
    while (n && n->Kind != nkEntry && n->Element) {
        QString step = ToQt(n->Element->Label);
        const TAENodeRec* up = n->Parent;
        // An Entry of a List is no step of its own: its row goes into the brackets and the climb
        // goes on at the List. A parent that is itself an Element becomes the next step without
        // brackets.
        if (up && up->Kind == nkEntry && up->Parent && up->Parent->Kind == nkList) {
            step += QStringLiteral("[%1]").arg(up->Row);
            up = up->Parent;
        } else if (up && up->Kind == nkEntry) {
            up = nullptr; // the top Entry
        }
        steps.prepend(step);
        n = up;
    }
    return steps.join(QLatin1Char(':')) + suffix;
}

// ---- edit link ----------------------------------------------------------------------------------

namespace {
// Null for an index that belongs to no TAETreeModel, an invalid index included.
TAENodeRec* NodeOf(const QModelIndex& index) {
    auto* model = qobject_cast<const TAETreeModel*>(index.model());
    return model ? model->Node(index) : nullptr;
}
} // namespace

QWidget* TPropertyEditLink::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                         const QModelIndex& index) const {
    // Asked before anything else, so the permission is used up even when the cell turns out to
    // have no editor. Without a callback no edit starts.
    if (!AskEditAllowed || !AskEditAllowed()) return nullptr;
    TAENodeRec* node = NodeOf(index);
    if (!node || node->Kind == nkNone) return nullptr;
    const int column = index.column();
    if (node->Kind != nkEntry) {
        if (!node->Element) return nullptr;
        if (column == 1) {
            auto* combo = new QComboBox(parent);
            combo->addItems(TypeListItems());
            return combo;
        }
        if (column == 2) {
            const std::uint8_t t = node->Element->Type;
            // Only numbers and ResRefs are edited in place; the test relies on the numeric types
            // having the codes up to TypeDOUBLE. Other types get no editor in the value column.
            if (!(t <= TypeDOUBLE || t == TypeRESREF)) return nullptr;
        }
    }
    auto* edit = new QLineEdit(parent);
    edit->setFrame(false);
    if (column == 2) edit->setContextMenuPolicy(Qt::NoContextMenu);
    return edit;
}

void TPropertyEditLink::setEditorData(QWidget* editor, const QModelIndex& index) const {
    TAENodeRec* node = NodeOf(index);
    if (!node) return;
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        combo->setCurrentIndex(
            node->Element && node->Element->Type <= TypeLIST ? node->Element->Type : 0);
        // A type code beyond the list selects the first item, since the code is used as the
        // position.
        return;
    }
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (!edit) return;
    if (node->Kind == nkEntry)
        edit->setText(node->Entry ? CodeText(node->Entry->Code) : QString());
    else if (index.column() == 0)
        edit->setText(ToQt(node->Element->Label));
    else
        edit->setText(ToQt(ValueToText(node->Element->Value)));
    // createEditor opens a field on a non-Entry node only if it has an Element, which is why the
    // Element is used above without a test. With all text selected, typing replaces the old value.
    edit->selectAll();
}

// The model is bypassed: the text goes to Apply together with the node and the column, and it is
// up to the callback to check and store it. The node can be null when NodeOf finds none.
void TPropertyEditLink::setModelData(QWidget* editor, QAbstractItemModel*,
                                     const QModelIndex& index) const {
    QString text;
    if (auto* combo = qobject_cast<QComboBox*>(editor))
        text = combo->currentText();
    else if (auto* edit = qobject_cast<QLineEdit*>(editor))
        text = edit->text();
    if (Apply) Apply(NodeOf(index), index.column(), text);
}

void TPropertyEditLink::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                             const QModelIndex&) const {
    editor->setGeometry(option.rect);
}

// Escape is swallowed here because the base class would close the editor and drop the text. Enter
// in a text field is left to the base class, which commits and closes.
bool TPropertyEditLink::eventFilter(QObject* object, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) return true; // no key cancels an edit
        auto* combo = qobject_cast<QComboBox*>(object);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && combo) {
            // Enter applies the item shown; with the list open the list takes the key itself.
            auto* editor = static_cast<QWidget*>(object);
            // The commit has to come before the close, as the view reads the editor's content
            // while handling it.
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace vesk
