// Types and helpers of the Advanced Editor: the node kinds and node records of its tree, the
// texts the tree shows for a value, the explanation table's lookup, the path of a node as the
// command-line tool takes it, and the edit link (TPropertyEditLink), the delegate that opens a
// text field or a type list over one cell while a command asks for it.
//
// Numbers: FLOAT and DOUBLE values are shown and read with "." whatever the user's locale.
// The core formats through the C library, which follows the process locale once Qt has set it
// from the environment; on a decimal-comma system a value would then not read back from its
// own text. Every conversion the editor makes runs inside a TCNumericScope.
#pragma once

#include "structures/Header_NwnClasses.h"

#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <locale.h>

namespace vesk {

class TNwnData;

/// What a node of the tree stands for; nkNone for a record not yet initialised.
enum TAENodeKind : std::uint8_t {
    nkNone = 0,
    nkEntry,
    nkValue,
    nkString,
    nkResRef,
    nkStrRef,
    nkData,
    nkCapRef,
    nkList,
};

/// The record of one tree node, made when the view first asks for the node.
struct TAENodeRec {
    TAENodeKind Kind = nkNone;
    bool Modified = false;
    TBicEntry* Entry = nullptr;
    TBicElement* Element = nullptr;
    std::int32_t StringIndex = 0;

    // Links of the lazy tree: Children holds one slot per child, a record only for the
    // children the view has asked for.
    TAENodeRec* Parent = nullptr;
    int Row = 0;
    bool ChildrenMade = false;
    std::vector<std::unique_ptr<TAENodeRec>> Children;
};

/// The node kind for an element type.
TAENodeKind KindOfType(std::uint8_t type);

/// The 16 type names of the type list, position = type code.
const QStringList& TypeListItems();

/// Keeps C library number formatting on "." for the current thread while it lives.
class TCNumericScope {
public:
    TCNumericScope();
    ~TCNumericScope();
    TCNumericScope(const TCNumericScope&) = delete;
    TCNumericScope& operator=(const TCNumericScope&) = delete;

private:
    locale_t Previous;
};

/// ToText of a value, numbers with ".".
std::string ValueToText(const TBicVariant& value);
/// FromText of a value, numbers with "."; false when refused.
bool ValueFromText(TBicVariant& value, const std::string& text);
/// ChangeType of a value, numbers with ".".
void ValueChangeType(TBicVariant& value, std::uint8_t type);
/// A whole number in the runtime's syntax (decimal, "$" or "0x" hexadecimal) that fits 32 bits,
/// signed or unsigned; false otherwise.
bool ParseWholeNumber(const std::string& text, std::int64_t& out);

/// Why Text cannot be stored in a value of Value's type ("70000 is outside UINT16's range, 0
/// to 65535."); empty when it can. Beyond the value's own rules, a number for a type of 8 to 32
/// bits must fit 32 bits: its low bits alone would be stored otherwise.
std::string ValueRefusal(const TBicVariant& value, const std::string& text);

/// The message of a label an Entry already holds.
std::string LabelTakenMessage(const std::string& label);

/// The name an Entry's export proposes, without folder or extension: its "Tag", else its
/// "Label", else its "TemplateResRef", else ListLabel and Index ("ItemList_3"; ListLabel alone
/// for an Index below 0), else "entry"; letters, digits, "_" and "-" only, at most 16
/// characters, lower case.
std::string ExportBaseName(const TBicEntry* entry, const std::string& listLabel, int index);

/// The short name an Entry of a List shows beside its numbers: the text of its "Tag", "Label"
/// or "TemplateResRef", the first that holds one; empty when none does.
std::string EntryName(const TBicEntry* entry);

/// Whether an index of the document's open filter is "From List in file" (an Entry out of a
/// List).
bool OpensFromList(int filterIndex);

/// The value column's text of a STRREF node showing string Index.
std::string StrRefText(const TBicStrRef& ref, int index);
/// A struct code as the tree and the XML dump show it (0xFFFFFFFF is -1).
QString CodeText(std::uint32_t code);
/// The three column texts of an initialised node.
QString NodeText(const TAENodeRec& node, int column);

/// Table of "name=value" lines of the explanation file.
using TExplainTable = std::vector<std::pair<std::string, std::string>>;
/// Reads the explanation file's lines; empty when it does not exist.
TExplainTable LoadExplainTable(const QString& fileName);
/// The explanation for a key: its value, or for ">name" the text of that help file, a
/// "file://" address for an HTML file, or the name itself when the file is missing.
QString ExplainLookup(const TExplainTable& table, const QString& helpFolder,
                      const std::string& key);

/// The node's Element as a path the command-line tool's "get" takes (labels joined by ":",
/// "[n]" after a label whose Element sits in Entry n of a List). An Entry node of a List gives
/// the List's path and its position; the top node gives "".
QString NodePath(const TAENodeRec& node);

/// The edit link: creates the editor for one cell, only when the window allowed it; Enter
/// and losing the focus apply, Escape does nothing.
class TPropertyEditLink : public QStyledItemDelegate {
    Q_OBJECT
public:
    /// Answers whether an edit may start now (consumes the window's permission).
    std::function<bool()> AskEditAllowed;
    /// Applies the edited text of a column to a node.
    std::function<void(TAENodeRec*, int, const QString&)> Apply;

    explicit TPropertyEditLink(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
};

} // namespace vesk
