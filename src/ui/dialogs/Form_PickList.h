// "Browse Lists": the tree of a structure's player and associate Lists, to open a character out
// of a List or to choose where one is saved. The dialog renders the TPickList's node tree,
// reports the current node to it and enables "&OK" as it says. Enter in the tree acts as
// "&OK" (and is consumed); a double-click closes with OK whatever the node stands for, and the
// caller then finds out from the result record. The logic's CloseDialog runs on every close.
#pragma once

#include "ui/dialogs/Header_Dialogs.h"

#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace vesk {

class TPickList;
struct TPickListNode;

class TfmPickList : public TToolDialog {
public:
    /// Shows the filled Browser's tree and prompt, centred on Owner.
    TfmPickList(TPickList& browser, QWidget* owner = nullptr);

    /// The tree item that shows Node; none when it is not shown.
    QTreeWidgetItem* ItemOf(const TPickListNode* node) const;

    QTreeWidget* tvListPick = nullptr;
    QLabel* lbToDo = nullptr;
    QPushButton* btOK = nullptr;
    QPushButton* btCancel = nullptr;

    /// The dialog has closed and handed its choice to the browser.
    bool IsClosed() const { return Closed; }

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AddItems(QTreeWidgetItem* parent, TPickListNode* node);
    void CurrentChanged(QTreeWidgetItem* item);
    void btOKClick();

    TPickList& Browser;
    QHash<QTreeWidgetItem*, TPickListNode*> Nodes;
    bool Closed = false;
};

} // namespace vesk
