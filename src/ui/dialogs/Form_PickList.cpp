/*
 * Mirrors a TPickList's node tree in a QTreeWidget and feeds the user's moves back to it. The
 * constructor creates an item per node and records the pair in Nodes, which later turns a current
 * or double-clicked item back into its node. Closing passes through done(), which discards the
 * items before CloseDialog() runs; the Closed flag keeps late tree signals away from the browser.
 */
#include "ui/dialogs/Form_PickList.h"

#include "documents/Class_PickList.h"

#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace vesk {

TfmPickList::TfmPickList(TPickList& browser, QWidget* owner)
    : TToolDialog(owner), Browser(browser) {
    setWindowTitle(DlgText(TPickList::Caption));

    tvListPick = new QTreeWidget(this);
    tvListPick->setObjectName("tvListPick");
    tvListPick->setColumnCount(1);
    tvListPick->header()->hide();
    tvListPick->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvListPick->setSelectionMode(QAbstractItemView::SingleSelection);
    tvListPick->setExpandsOnDoubleClick(false);
    tvListPick->setMinimumSize(320, 240);
    lbToDo = new QLabel(DlgText(Browser.ToDo), this);
    lbToDo->setWordWrap(true);
    btOK = new QPushButton(tr("&OK"), this);
    btOK->setDefault(true);
    btCancel = new QPushButton(tr("&Cancel"), this);

    if (Browser.Root) AddItems(nullptr, Browser.Root.get());
    // The tree's signals are connected further down, so restoring the current item here is not
    // reported to the browser as a move of the user.
    QTreeWidgetItem* current = ItemOf(Browser.Current);
    if (current) tvListPick->setCurrentItem(current);
    btOK->setEnabled(Browser.OKEnabled());

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(tvListPick);
    layout->addWidget(lbToDo);
    layout->addLayout(ButtonRow({btOK, btCancel}));
    lbToDo->setFixedWidth(tvListPick->minimumWidth());

    tvListPick->installEventFilter(this);
    connect(tvListPick, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { CurrentChanged(item); });
    connect(tvListPick, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        // Nodes.value() gives null for an item it does not know. When NodeActivated() returns
        // false the dialog stays open.
        if (Browser.NodeActivated(Nodes.value(item))) accept();
    });
    connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfmPickList::AddItems(QTreeWidgetItem* parent, TPickListNode* node) {
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tvListPick);
    // The file node names a file of the system; every other node shows texts of the game.
    item->setText(0, node == Browser.Root.get() ? QFile::decodeName(node->Text.c_str())
                                                : DlgText(node->Text));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    // The pointer is borrowed: the node belongs to its parent's Children or to Browser.Root, so
    // the entry must go before the browser frees the tree.
    Nodes.insert(item, node);
    for (auto& child : node->Children)
        AddItems(item, child.get());
    // setExpanded() works only on an item that is already in a tree, which the constructor call
    // above has ensured.
    item->setExpanded(node->Expanded);
}

QTreeWidgetItem* TfmPickList::ItemOf(const TPickListNode* node) const {
    if (!node) return nullptr;
    // Nodes is keyed by item, so finding an item by its node takes a linear search.
    for (auto it = Nodes.cbegin(); it != Nodes.cend(); ++it)
        if (it.value() == node) return it.key();
    return nullptr;
}

void TfmPickList::CurrentChanged(QTreeWidgetItem* item) {
    // Clearing the tree in done() can change the current item. Without this test the browser's
    // choice would be replaced while the dialog is closing.
    if (Closed) return;
    Browser.SetCurrent(Nodes.value(item));
    btOK->setEnabled(Browser.OKEnabled());
}

void TfmPickList::btOKClick() {
    if (Browser.OKPressed()) accept();
}

bool TfmPickList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tvListPick && event->type() == QEvent::KeyPress) {
        int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The key is consumed even while btOK is disabled, so Enter reaches neither the tree
            // nor the dialog's default button.
            if (btOK->isEnabled()) btOKClick();
            return true;
        }
    }
    return TToolDialog::eventFilter(watched, event);
}

void TfmPickList::done(int result) {
    if (!Closed) {
        // The logic frees its nodes now; the items that point at them go first.
        Closed = true;
        tvListPick->clear();
        Nodes.clear();
        Browser.CloseDialog();
    }
    // The base call comes last, so the browser has settled its answer before the finished,
    // accepted or rejected signal goes out.
    TToolDialog::done(result);
}

} // namespace vesk
