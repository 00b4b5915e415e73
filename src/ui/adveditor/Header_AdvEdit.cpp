/*
 * Converts between the structure's values and the text the Advanced Editor shows, and runs the
 * editors opened over tree cells. Conversions pass through small wrappers that hold a
 * TCNumericScope, so display, editing and number parsing agree on one syntax. The edit link takes
 * its starting text from the node and, on commit, hands the new text to the Apply callback; it
 * does not change the data itself. The explanation lookup and the node paths stand apart: one
 * searches a table read from a file, the other climbs the Parent links.
 */
#include "ui/adveditor/Header_AdvEdit.h"

#include "ui/adveditor/Class_AETree.h"

#include "platform/Header_CodePage.h"
#include "resources/Class_GameInstall.h"
#include "structures/Header_NwnData.h"

#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>

namespace vesk {

// Types without an editor of their own share nkValue, and so does a code outside the known range.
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

const QStringList& TypeListItems() {
    // Built once, at the first call. The loop runs in code order, which makes position and type
    // code equal; ApplyEdit and setEditorData both use one as the other, so the list must not be
    // sorted or filtered.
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
locale_t CNumericLocale() {
    // Made once and kept for the whole run, because each scope installs this same object.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}
} // namespace

// uselocale affects the calling thread alone and returns the locale it replaces. Each scope puts
// its own predecessor back, so scopes can be nested.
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

bool ParseWholeNumber(const std::string& text, std::int64_t& out) {
    // A throwaway INT64 value does the reading, so a number typed here follows the same syntax as
    // one typed into a value cell.
    TBicVariant probe;
    probe.SetType(TypeINT64);
    if (!ValueFromText(probe, text)) return false;
    // The range runs from -2147483648 to 4294967295, so both signed and unsigned 32-bit forms pass
    // and 4294967296 is refused. Callers cast the result to the signedness they need.
    const std::int64_t n = probe.AsInt64();
    // Hexadecimal reads as a bit pattern of 64 bits; a 32-bit pattern stays as typed.
    if (n < INT32_MIN || n > static_cast<std::int64_t>(UINT32_MAX)) return false;
    // Written only on success; after a refusal the caller's variable is as it was.
    out = n;
    return true;
}

// ---- cell texts -------------------------------------------------------------------------------

std::string StrRefText(const TBicStrRef& ref, int index) {
    if (ref.Count() == 0) return "[0]";
    // A bad index falls back to the first string. The text counts from 1: index 1 of three
    // strings, language 4, text "Hi", gives "[2/3:4]  Hi".
    if (index < 0 || index >= ref.Count()) index = 0;
    const std::string text = ref.TextAt(index);
    return Format("[%d/%d:%d]  ", index + 1, ref.Count(), ref.LanguageAt(index)) +
           (text.empty() ? std::string("[Blank]") : text);
}

QString CodeText(std::uint32_t code) {
    return QString::number(static_cast<std::int32_t>(code));
}

QString NodeText(const TAENodeRec& node, int column) {
    // Entry nodes are settled first; everything below reads the Element.
    if (node.Kind == nkEntry) {
        if (!node.Entry) return QString();
        switch (column) {
        case 0:
            return QStringLiteral("Entry %1").arg(node.Entry->Index);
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
    // Text found in the talk table takes the place of the "[n/m:language]" form.
    case nkStrRef:
        // A number into the talk table alone: the number with the game's text for it.
        if (const std::string talk = TalkTableTextOf(e->Value); !talk.empty())
            return QStringLiteral("(%1) ").arg(e->Value.StrRef().StringRef) + ToQt(talk);
        return ToQt(StrRefText(e->Value.StrRef(), node.StringIndex));
    case nkCapRef:
        // A CAPREF without a struct shows the same "0" as one whose code is 0.
        return e->Value.Struct() ? CodeText(e->Value.Struct()->Code) : QStringLiteral("0");
    case nkList:
        return QStringLiteral("( %1 )").arg(e->Value.List() ? e->Value.List()->Count() : 0);
    default:
        return ToQt(ValueToText(e->Value));
    }
}

// ---- explanations ------------------------------------------------------------------------------

TExplainTable LoadExplainTable(const QString& fileName) {
    TExplainTable table;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return table;
    const QByteArray all = file.readAll();
    for (QByteArray line : all.split('\n')) {
        // Splitting at the line feed leaves the carriage return of a CRLF file. It would end up in
        // the value and spoil a help file name.
        if (line.endsWith('\r')) line.chop(1);
        const int eq = line.indexOf('=');
        // Skips lines without "=" and lines with nothing before it. Only the first "=" separates:
        // "a=b=c" has the name "a" and the value "b=c".
        if (eq <= 0) continue;
        table.emplace_back(line.left(eq).toStdString(), line.mid(eq + 1).toStdString());
    }
    return table;
}

QString ExplainLookup(const TExplainTable& table, const QString& helpFolder,
                      const std::string& key) {
    std::string value;
    // The first match counts when a name occurs twice.
    for (const auto& [name, text] : table)
        if (SameText(name, key)) {
            value = text;
            break;
        }
    // An unknown key and a key with an empty value both give an empty text.
    if (value.empty() || value[0] != '>') return ToQt(value);
    const QString name = ToQt(value.substr(1));
    // Joined without a separator, so helpFolder must end with one.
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
        // Uses the position in the list, not Entry->Index, which is what the tree's first column
        // shows.
        suffix = QStringLiteral(" (Entry %1)").arg(n->Row);
        n = n->Parent;
    }
    QStringList steps;
    // Climbs from the node towards the root, putting each label in front. It ends at the top Entry
    // or when no parent is left.
    while (n && n->Kind != nkEntry && n->Element) {
        QString step = ToQt(n->Element->Label);
        const TAENodeRec* up = n->Parent;
        // An Entry inside a List adds no step of its own; its position goes after the child's
        // label and the climb goes on at the List. "Name" in row 2 of the List "Items" gives
        // "Items:Name[2]".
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
TAENodeRec* NodeOf(const QModelIndex& index) {
    // An index that is invalid or belongs to another model gives null, which the callers have to
    // expect.
    auto* model = qobject_cast<const TAETreeModel*>(index.model());
    return model ? model->Node(index) : nullptr;
}
} // namespace

QWidget* TPropertyEditLink::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                         const QModelIndex& index) const {
    // Asking uses up the permission, even if a check below then refuses the edit. Returning null
    // opens no editor.
    if (!AskEditAllowed || !AskEditAllowed()) return nullptr;
    TAENodeRec* node = NodeOf(index);
    if (!node || node->Kind == nkNone) return nullptr;
    const int column = index.column();
    // An Entry node skips these checks and gets a text field in any column, matching ApplyEdit,
    // which reads its text as the code.
    if (node->Kind != nkEntry) {
        if (!node->Element) return nullptr;
        if (column == 1) {
            auto* combo = new QComboBox(parent);
            combo->addItems(TypeListItems());
            return combo;
        }
        if (column == 2) {
            const std::uint8_t t = node->Element->Type;
            // Of the value column, only numbers and RESREF are edited in the cell; the other types
            // open no editor there.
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
        // Works because list position equals type code; an unknown type selects the first item.
        combo->setCurrentIndex(
            node->Element && node->Element->Type <= TypeLIST ? node->Element->Type : 0);
        return;
    }
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (!edit) return;
    // The cases must match those of ApplyEdit, which compares the text with the stored one to see
    // whether anything changed.
    if (node->Kind == nkEntry)
        edit->setText(node->Entry ? CodeText(node->Entry->Code) : QString());
    else if (index.column() == 0)
        edit->setText(ToQt(node->Element->Label));
    else
        edit->setText(ToQt(ValueToText(node->Element->Value)));
    edit->selectAll();
}

void TPropertyEditLink::setModelData(QWidget* editor, QAbstractItemModel*,
                                     const QModelIndex& index) const {
    QString text;
    if (auto* combo = qobject_cast<QComboBox*>(editor))
        text = combo->currentText();
    else if (auto* edit = qobject_cast<QLineEdit*>(editor))
        text = edit->text();
    // The model argument is not used: Apply makes the change and the redraw. The node passed may
    // be null.
    if (Apply) Apply(NodeOf(index), index.column(), text);
}

void TPropertyEditLink::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                             const QModelIndex&) const {
    editor->setGeometry(option.rect);
}

bool TPropertyEditLink::eventFilter(QObject* object, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Returning true swallows the key; the base class would close the editor and drop the
        // text.
        if (key->key() == Qt::Key_Escape) return true; // no key cancels an edit
        auto* combo = qobject_cast<QComboBox*>(object);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && combo) {
            // Enter applies the item shown; with the list open the list takes the key itself.
            auto* editor = static_cast<QWidget*>(object);
            // Commit must come before close, because it makes the view call setModelData, which
            // still reads the editor.
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace vesk
