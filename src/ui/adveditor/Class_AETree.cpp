/*
 * Presents one structure to Qt views as a three-column tree whose node records are made on demand.
 * An index points at the record of its parent, so Node() finds the record through ChildRecord(),
 * which makes the parent's slots with MakeChildren() and fills the wanted one with InitNode().
 * After a change, InsertChild, RemoveChild and RemoveChildren keep slots, row numbers and the
 * Records count in step and notify the views. Records hold pointers into the structure, so it must
 * outlive them or be replaced through SetStructure().
 */
#include "ui/adveditor/Class_AETree.h"

#include "structures/Class_NwnData.h"

namespace vesk {

// The array position is a pair of bits: 1 for bold, 2 for underlined, so Fonts[3] has both. data()
// composes the same number from Modified and the selected node.
TAETreeModel::TAETreeModel(QObject* parent) : QAbstractItemModel(parent) {
    for (int i = 0; i < 4; ++i) {
        Fonts[i].setBold(i & 1);
        Fonts[i].setUnderline(i & 2);
    }
}

TAETreeModel::~TAETreeModel() = default;

void TAETreeModel::SetStructure(TNwnData* data) {
    // Old indexes point at the records freed here, so the swap has to lie inside a model reset.
    // Selected is cleared for the same reason. Records restarts at 0 although Root exists: the
    // hidden root is not counted.
    beginResetModel();
    Data = data;
    Root = std::make_unique<TAENodeRec>();
    Root->Kind = nkNone;
    Selected = nullptr;
    Records = 0;
    endResetModel();
}

// An index carries its parent's record: the view makes an index for every row of an expanded
// node, but asks for the data (and so the record) of the rows it draws only.
TAENodeRec* TAETreeModel::Node(const QModelIndex& index) const {
    // The pointer is only meaningful for indexes made by this model, so foreign ones are refused
    // before the cast.
    if (!index.isValid() || index.model() != this) return nullptr;
    return ChildRecord(static_cast<TAENodeRec*>(index.internalPointer()), index.row());
}

QModelIndex TAETreeModel::IndexOf(TAENodeRec* node, int column) const {
    // The root has no Parent and gives the invalid index, which is Qt's name for the invisible
    // top. The insert and remove calls rely on this when the parent is the root.
    if (!node || !node->Parent) return {};
    return createIndex(node->Row, column, node->Parent);
}

TAENodeRec* TAETreeModel::TopNode() {
    return Root && ChildCount(Root.get()) > 0 ? ChildRecord(Root.get(), 0) : nullptr;
}

TAENodeRec* TAETreeModel::Child(TAENodeRec* node, int row) {
    if (!node || row < 0 || row >= ChildCount(node)) return nullptr;
    return ChildRecord(node, row);
}

int TAETreeModel::ChildCount(TAENodeRec* node) {
    if (!node) return 0;
    MakeChildren(node);
    return static_cast<int>(node->Children.size());
}

// ---- lazy records -------------------------------------------------------------------------------

int TAETreeModel::LiveChildCount(const TAENodeRec* node) const {
    // Counts in the structure, not in the slots, so the result can differ from Children.size()
    // until a change has been reported. Null pointers and kinds without children give 0.
    if (!Data) return 0;
    if (node == Root.get()) return Data->RootEntry() ? 1 : 0;
    switch (node->Kind) {
    case nkEntry:
        return node->Entry ? node->Entry->ElementCount() : 0;
    case nkCapRef:
        return node->Element->Value.Struct() ? node->Element->Value.Struct()->ElementCount() : 0;
    case nkList:
        return node->Element->Value.List() ? node->Element->Value.List()->Count() : 0;
    default:
        return 0;
    }
}

void TAETreeModel::MakeChildren(TAENodeRec* node) const {
    // A flag, not an empty vector, marks the slots as made: a childless node is not counted again,
    // and later growth of the structure does not slip in unreported.
    if (node->ChildrenMade) return;
    node->ChildrenMade = true;
    node->Children.resize(static_cast<std::size_t>(LiveChildCount(node)));
}

void TAETreeModel::InitNode(TAENodeRec* parent, TAENodeRec* node) const {
    // Row must be set before this call, as it is the position looked up in the structure. The
    // root's child is the root Entry, a List's children are Entries, and those of an Entry or
    // CapRef are Elements.
    const int row = node->Row;
    if (parent == Root.get()) {
        node->Kind = nkEntry;
        node->Entry = Data->RootEntry();
        return;
    }
    if (parent->Kind == nkList) {
        node->Kind = nkEntry;
        node->Entry = parent->Element->Value.List()->EntryAt(row);
        return;
    }
    TBicEntry* owner = parent->Kind == nkCapRef ? parent->Element->Value.Struct() : parent->Entry;
    node->Element = owner ? owner->ElementAt(row) : nullptr;
    node->Kind = node->Element ? KindOfType(node->Element->Type) : nkValue;
}

TAENodeRec* TAETreeModel::ChildRecord(TAENodeRec* node, int row) const {
    MakeChildren(node);
    if (row < 0 || row >= static_cast<int>(node->Children.size())) return nullptr;
    auto& slot = node->Children[static_cast<std::size_t>(row)];
    // A slot is filled once and keeps its record. The record's address stays the same when
    // siblings are inserted or removed, because the vector moves only the owning pointers; indexes
    // and Parent links depend on that.
    if (!slot) {
        slot = std::make_unique<TAENodeRec>();
        slot->Parent = node;
        slot->Row = row;
        InitNode(node, slot.get());
        ++Records;
    }
    return slot.get();
}

std::size_t TAETreeModel::CountRecords(const TAENodeRec* node) const {
    // The node counts itself: a record with three records below it gives 4. Empty slots add
    // nothing.
    std::size_t n = 1;
    for (const auto& c : node->Children)
        if (c) n += CountRecords(c.get());
    return n;
}

std::size_t TAETreeModel::CountBytes(const TAENodeRec* node) const {
    // Uses capacity because reserved slots take memory too. Unlike RecordCount(), the sum started
    // in MemoryBytes() includes the hidden root.
    std::size_t n = sizeof(TAENodeRec) + node->Children.capacity() * sizeof(node->Children[0]);
    for (const auto& c : node->Children)
        if (c) n += CountBytes(c.get());
    return n;
}

std::size_t TAETreeModel::MemoryBytes() const {
    return Root ? CountBytes(Root.get()) : 0;
}

// ---- changes by the commands --------------------------------------------------------------------

TAENodeRec* TAETreeModel::InsertChild(TAENodeRec* node) {
    if (!node) return nullptr;
    if (!node->ChildrenMade) {
        // The view has not asked for the children yet: the slots made now include the new one.
        MakeChildren(node);
        Redraw(node);
        return ChildRecord(node, static_cast<int>(node->Children.size()) - 1);
    }
    // The new Element or Entry must already be last in the structure, since ChildRecord reads it
    // from there by position. With 3 slots the new row is 3.
    const int row = static_cast<int>(node->Children.size());
    beginInsertRows(IndexOf(node), row, row);
    node->Children.emplace_back();
    endInsertRows();
    return ChildRecord(node, row);
}

void TAETreeModel::RemoveChild(TAENodeRec* node) {
    if (!node || !node->Parent) return;
    TAENodeRec* parent = node->Parent;
    const int row = node->Row;
    // Walks up from the selected node: if the removed node is on that path, the selected record is
    // about to be freed with it.
    for (TAENodeRec* s = Selected; s; s = s->Parent)
        if (s == node) {
            Selected = nullptr;
            break;
        }
    beginRemoveRows(IndexOf(parent), row, row);
    Records -= CountRecords(node);
    parent->Children.erase(parent->Children.begin() + row);
    // Later siblings moved up one place. After removing row 2 of 5, the records once at rows 3 and
    // 4 must say 2 and 3, or IndexOf() would name the wrong rows.
    for (std::size_t i = static_cast<std::size_t>(row); i < parent->Children.size(); ++i)
        if (parent->Children[i]) parent->Children[i]->Row = static_cast<int>(i);
    endRemoveRows();
}

void TAETreeModel::RemoveChildren(TAENodeRec* node) {
    if (!node) return;
    if (!node->Children.empty()) {
        // Looks for a direct child of node on the path up from the selection. If node itself is
        // selected, it stays so, as its own record survives.
        for (TAENodeRec* s = Selected; s; s = s->Parent)
            if (s->Parent == node) {
                Selected = nullptr;
                break;
            }
        beginRemoveRows(IndexOf(node), 0, static_cast<int>(node->Children.size()) - 1);
        for (const auto& c : node->Children)
            if (c) Records -= CountRecords(c.get());
        node->Children.clear();
        endRemoveRows();
    }
    // Starts over from the structure, which must already be in its new state. With 5 old slots and
    // 3 live children, the view sees rows 0 to 4 go and rows 0 to 2 come.
    node->ChildrenMade = false;
    const int live = LiveChildCount(node);
    if (live > 0) {
        beginInsertRows(IndexOf(node), 0, live - 1);
        MakeChildren(node);
        endInsertRows();
    }
}

void TAETreeModel::Redraw(TAENodeRec* node) {
    if (!node || !node->Parent) return;
    emit dataChanged(IndexOf(node, 0), IndexOf(node, 2));
}

void TAETreeModel::Reinit(TAENodeRec* node) {
    if (!node || !node->Element) return;
    node->Kind = KindOfType(node->Element->Type);
    Redraw(node);
}

void TAETreeModel::SetSelectedNode(TAENodeRec* node) {
    TAENodeRec* old = Selected;
    // Stored before the redraws, because data() compares with Selected to choose the font of both
    // the old and the new row.
    Selected = node;
    if (old && old != node) Redraw(old);
    if (node) Redraw(node);
}

// ---- the model interface ------------------------------------------------------------------------

QModelIndex TAETreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (!Root || column < 0 || column > 2 || row < 0) return {};
    TAENodeRec* p = parent.isValid() ? Node(parent) : Root.get();
    if (!p) return {};
    MakeChildren(p);
    if (row >= static_cast<int>(p->Children.size())) return {};
    // Makes the parent's slots but no record for the row itself; that waits until Node() is called
    // with this index.
    return createIndex(row, column, p);
}

QModelIndex TAETreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid()) return {};
    TAENodeRec* p = static_cast<TAENodeRec*>(child.internalPointer());
    // The pointer is already the parent's record, so only its own position is needed. Children
    // hang under column 0, as rowCount() also assumes.
    if (!p || p == Root.get() || !p->Parent) return {};
    return createIndex(p->Row, 0, p->Parent);
}

int TAETreeModel::rowCount(const QModelIndex& parent) const {
    if (!Root || parent.column() > 0) return 0;
    TAENodeRec* p = parent.isValid() ? Node(parent) : Root.get();
    MakeChildren(p);
    return static_cast<int>(p->Children.size());
}

int TAETreeModel::columnCount(const QModelIndex&) const {
    return 3;
}

bool TAETreeModel::hasChildren(const QModelIndex& parent) const {
    if (!Root || parent.column() > 0) return false;
    if (!parent.isValid()) return LiveChildCount(Root.get()) > 0;
    // The view asks this of every row it lays out: answer from the structure, without a
    // record, unless the row already has one.
    auto* up = static_cast<TAENodeRec*>(parent.internalPointer());
    MakeChildren(up);
    const auto row = static_cast<std::size_t>(parent.row());
    if (row >= up->Children.size()) return false;
    if (const TAENodeRec* p = up->Children[row].get())
        return p->ChildrenMade ? !p->Children.empty() : LiveChildCount(p) > 0;
    // From here on the row has no record, so its count is found through the parent's kind, by the
    // same cases as InitNode().
    if (up == Root.get()) return Data->RootEntry()->ElementCount() > 0;
    if (up->Kind == nkList) {
        const TBicEntry* e = up->Element->Value.List()->EntryAt(parent.row());
        return e && e->ElementCount() > 0;
    }
    const TBicEntry* owner = up->Kind == nkCapRef ? up->Element->Value.Struct() : up->Entry;
    const TBicElement* e = owner ? owner->ElementAt(parent.row()) : nullptr;
    if (!e) return false;
    if (e->Type == TypeCAPREF) return e->Value.Struct() && e->Value.Struct()->ElementCount() > 0;
    if (e->Type == TypeLIST) return e->Value.List() && e->Value.List()->Count() > 0;
    return false;
}

QVariant TAETreeModel::data(const QModelIndex& index, int role) const {
    TAENodeRec* node = Node(index);
    if (!node || !Data) return {};
    if (role == Qt::DisplayRole) return NodeText(*node, index.column());
    // A modified node that is also selected gives 1 | 2 = 3, the bold and underlined font.
    if (role == Qt::FontRole) return Fonts[(node->Modified ? 1 : 0) | (node == Selected ? 2 : 0)];
    if (role == Qt::ToolTipRole && node->Kind == nkEntry && node->Entry && index.column() == 0)
        return QStringLiteral("Entry %1").arg(node->Entry->Index);
    return {};
}

QVariant TAETreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* const names[] = {"Name", "Type", "Value"};
    return section >= 0 && section < 3 ? QString::fromLatin1(names[section]) : QVariant();
}

Qt::ItemFlags TAETreeModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Editable, but the view opens editors only when a command asks (no edit triggers).
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

} // namespace vesk
