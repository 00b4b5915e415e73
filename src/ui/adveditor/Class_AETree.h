// TAETreeModel: the Advanced Editor's tree of one structure as a Qt item model. Node records
// are made lazily: a node gets its record only when the view first asks for it, and a node's
// children get slots (not records) when it is first expanded, so a List of 100,000 Entries
// costs a pointer per Entry until rows scroll into view. The number of child slots is fixed
// when they are made; afterwards only the editor's commands change it (InsertChild,
// RemoveChild, RemoveChildren), so the view and the structure never disagree behind the
// view's back.
#pragma once

#include "ui/adveditor/Header_AdvEdit.h"

#include <QAbstractItemModel>
#include <QFont>

#include <memory>

namespace vesk {

class TAETreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit TAETreeModel(QObject* parent = nullptr);
    ~TAETreeModel() override;

    /// Shows Data's root Entry as the one top node (none: an empty tree).
    void SetStructure(TNwnData* data);
    /// The structure shown; none while the tree is empty.
    TNwnData* Structure() const { return Data; }

    /// The record of an index; none for an invalid index.
    TAENodeRec* Node(const QModelIndex& index) const;
    /// The index of a node's first column; invalid for none.
    QModelIndex IndexOf(TAENodeRec* node, int column = 0) const;
    /// The top node's record (made on demand); none while empty.
    TAENodeRec* TopNode();
    /// The record of child Row of Node, initialised; none outside the range.
    TAENodeRec* Child(TAENodeRec* node, int row);
    /// Number of child slots (made on demand from the structure).
    int ChildCount(TAENodeRec* node);
    /// Number of node records made so far (the tree's cost in memory).
    std::size_t RecordCount() const { return Records; }
    /// Bytes of the node records and their child slots.
    std::size_t MemoryBytes() const;

    /// Appends a child slot for the node's newest Element or Entry and answers its record.
    TAENodeRec* InsertChild(TAENodeRec* node);
    /// Removes a node (with its records below) from its parent.
    void RemoveChild(TAENodeRec* node);
    /// Removes every child of a node; its child count then follows the structure again.
    void RemoveChildren(TAENodeRec* node);
    /// Redraws a node's row.
    void Redraw(TAENodeRec* node);
    /// Sets the kind from the Element's type again (after a type change).
    void Reinit(TAENodeRec* node);
    /// The node drawn underlined.
    void SetSelectedNode(TAENodeRec* node);
    TAENodeRec* SelectedNode() const { return Selected; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void MakeChildren(TAENodeRec* node) const;
    int LiveChildCount(const TAENodeRec* node) const;
    void InitNode(TAENodeRec* parent, TAENodeRec* node) const;
    TAENodeRec* ChildRecord(TAENodeRec* node, int row) const;
    std::size_t CountRecords(const TAENodeRec* node) const;
    std::size_t CountBytes(const TAENodeRec* node) const;

    TNwnData* Data = nullptr;
    std::unique_ptr<TAENodeRec> Root; // hidden: its one child is the top node
    TAENodeRec* Selected = nullptr;
    mutable std::size_t Records = 0;
    QFont Fonts[4];
};

} // namespace vesk
