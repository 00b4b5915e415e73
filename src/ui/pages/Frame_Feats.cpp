/*
 * Lists the feats as rows with check boxes, narrows them by a filter, and turns a toggled box into
 * a change of "FeatList". A toggle starts in the delegate's editorEvent, which sets the row's
 * check state; the list's itemChanged signal then leads to clFeatsClickCheck, which edits the
 * character and sets the mark again from what the list holds. Marks set by the program go through
 * SetChecked under a TFilling, so that they are not taken for clicks. A row's number is also the
 * feat's number in the lookup list, so rows must keep the order in which they were added.
 */
#include "ui/pages/Frame_Feats.h"

#include "character/Class_NwnPC.h"
#include "character/Class_VeskLists.h"
#include "structures/Header_NwnData.h"
#include "structures/Header_NwnDataHL.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <unordered_set>

namespace vesk {

namespace {
// Used both by the delegate's sizeHint and by the items' own size hints, so the two agree.
constexpr int ItemHeight = 13;
constexpr int BoxSize = 9;
} // namespace

// ---- TFeatDelegate ---------------------------------------------------------------------------

QRect TFeatDelegate::CheckRect(const QRect& rect) {
    // Centred in height: in a 13-pixel row the box starts (13 - 9) / 2 = 2 pixels down and leaves
    // 2 pixels below.
    return {rect.left() + 3, rect.top() + (rect.height() - BoxSize) / 2, BoxSize, BoxSize};
}

// Paints the entire row without calling the base class. The save and restore pair keeps the pen,
// brush, font and render hints from leaking into the next row.
void TFeatDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const bool selected = opt.state & QStyle::State_Selected;
    painter->save();
    if (selected) painter->fillRect(opt.rect, opt.palette.highlight());
    const QRect box = CheckRect(opt.rect);
    painter->setPen(opt.palette.color(QPalette::Text));
    painter->setBrush(opt.palette.base());
    // A one-pixel outline covers one pixel more than the rectangle's width and height, so the
    // rectangle is made one smaller to stay within the box.
    painter->drawRect(box.adjusted(0, 0, -1, -1));
    if (index.data(Qt::CheckStateRole).toInt() == Qt::Checked) {
        // A tick drawn inside the box, so that it never runs past its edges.
        painter->setRenderHint(QPainter::Antialiasing, true);
        QPen pen(opt.palette.color(QPalette::Text), 1.3);
        painter->setPen(pen);
        const double l = box.left(), t = box.top();
        const QPointF a(l + 2.0, t + 4.5), b(l + 3.7, t + 6.3), c(l + 6.3, t + 2.3);
        painter->drawPolyline(QPolygonF({a, b, c}));
    }
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(opt.font);
    // The text starts 17 pixels from the row's left edge: 3 before the box, 9 for the box and 5
    // after it.
    const QRect text = opt.rect.adjusted(box.width() + 8, 0, -2, 0);
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                      opt.fontMetrics.elidedText(opt.text, Qt::ElideRight, text.width()));
    painter->restore();
}

QSize TFeatDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    return {QStyledItemDelegate::sizeHint(option, index).width(), ItemHeight};
}

// Returning true tells the view that the event is used up. The toggle happens on the release of
// the left button or on a key, and never on the press.
bool TFeatDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (!(index.flags() & Qt::ItemIsUserCheckable) || !(index.flags() & Qt::ItemIsEnabled))
        return false;
    bool toggle = false;
    // The box grown by these margins is 15 x 13 pixels, which fills the height of a 13-pixel row.
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The box and a little around it: the row is small.
        toggle =
            mouse->button() == Qt::LeftButton &&
            CheckRect(option.rect).adjusted(-3, -2, 3, 2).contains(mouse->position().toPoint());
    } else if (event->type() == QEvent::MouseButtonPress ||
               event->type() == QEvent::MouseButtonDblClick) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Swallowed on the box, so that a quick second click toggles again.
        return CheckRect(option.rect).adjusted(-3, -2, 3, 2).contains(mouse->position().toPoint());
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        toggle = key == Qt::Key_Space || key == Qt::Key_Select;
    }
    if (!toggle) return false;
    // Setting the role through the model makes the list send itemChanged, which is how the page
    // learns of the toggle.
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

// ---- TFeatList --------------------------------------------------------------------------------

void TFeatList::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    // Keys pressed with Ctrl or Alt are left to the list and not typed into the filter.
    const bool command = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Select) {
        // Only a row the user can see selected changes.
        const QModelIndex current = currentIndex();
        // The key is accepted without effect here. For a visible selected row it goes on to the
        // base class, which offers it to the delegate's editorEvent.
        if (!current.isValid() || isRowHidden(current.row()) ||
            !selectionModel()->isSelected(current)) {
            event->accept();
            return;
        }
    } else if (Filter && !command && !text.isEmpty() && text.at(0).isPrint()) {
        Filter->setFocus(Qt::OtherFocusReason);
        // Moving to the end also drops any selection, which the insert would otherwise replace.
        // The insert changes the filter text and so runs ApplyFilter.
        Filter->end(false);
        Filter->insert(text);
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

// Both conditions must hold. A filter of blanks only counts as empty, and "dod" finds "Dodge".
bool FeatRowShown(const QString& text, bool held, const QString& filter, bool heldOnly) {
    if (heldOnly && !held) return false;
    const QString wanted = filter.trimmed();
    return wanted.isEmpty() || text.contains(wanted, Qt::CaseInsensitive);
}

// ---- TFrameFeats -----------------------------------------------------------------------------

TFrameFeats::TFrameFeats(QWidget* parent) : TFrameBase(parent) {
    setObjectName(QStringLiteral("FrameFeats"));
    edFilter = AddEdit("edFilter", 16, 32, 193, 0);
    edFilter->setPlaceholderText(QStringLiteral("Part of a name"));
    edFilter->setClearButtonEnabled(true);
    ckHeldOnly = new QCheckBox(QStringLiteral("Held only"), this);
    ckHeldOnly->setObjectName(QStringLiteral("ckHeldOnly"));
    ckHeldOnly->setGeometry(216, 32, 89, 21);
    // It sits in a field's bed of the skin, and looks like one.
    ckHeldOnly->setAutoFillBackground(true);
    QPalette field = ckHeldOnly->palette();
    field.setColor(QPalette::Window, field.color(QPalette::Base));
    field.setColor(QPalette::WindowText, field.color(QPalette::Text));
    ckHeldOnly->setPalette(field);
    clFeats = new TFeatList(this);
    clFeats->Filter = edFilter;
    clFeats->setObjectName(QStringLiteral("clFeats"));
    clFeats->setGeometry(16, 64, 289, 241);
    // The list then measures one row and takes that size for the others, so every row must have
    // the same height.
    clFeats->setUniformItemSizes(true);
    clFeats->setItemDelegate(new TFeatDelegate(clFeats));
    clFeats->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    clFeats->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The signal also comes when the program itself sets a mark; Writing() lets only the user's
    // changes through.
    connect(clFeats, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (Writing()) clFeatsClickCheck(clFeats->row(item));
    });
    // Both only change what is shown.
    connect(edFilter, &QLineEdit::textChanged, this, &TFrameFeats::ApplyFilter);
    connect(ckHeldOnly, &QCheckBox::toggled, this, &TFrameFeats::ApplyFilter);
}

void TFrameFeats::ApplyFilter() {
    const QString filter = edFilter->text();
    const bool heldOnly = ckHeldOnly->isChecked();
    for (int i = 0; i < clFeats->count(); ++i) {
        QListWidgetItem* item = clFeats->item(i);
        // Whether a feat is held is read from the check mark, so the marks must be up to date
        // before this runs.
        clFeats->setRowHidden(
            i, !FeatRowShown(item->text(), item->checkState() == Qt::Checked, filter, heldOnly));
    }
    // A hidden row cannot stay the one Space would change.
    if (QListWidgetItem* current = clFeats->currentItem(); current && current->isHidden()) {
        clFeats->clearSelection();
        // With no current row left, keyPressEvent ignores Space until the user picks a row again.
        clFeats->setCurrentItem(nullptr, QItemSelectionModel::NoUpdate);
    }
}

void TFrameFeats::AddFeats(const QStringList& texts) {
    TFilling quiet(*this);
    for (const QString& text : texts) {
        // The constructor appends the item to the list, which then owns it.
        auto* item = new QListWidgetItem(text, clFeats);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        item->setToolTip(text);
        item->setSizeHint(QSize(0, ItemHeight));
    }
}

// A row number outside the list is ignored, and a mark that is already right is left alone.
void TFrameFeats::SetChecked(int i, bool checked) {
    QListWidgetItem* item = clFeats->item(i);
    const Qt::CheckState state = checked ? Qt::Checked : Qt::Unchecked;
    if (item && item->checkState() != state) {
        TFilling quiet(*this);
        item->setCheckState(state);
    }
}

void TFrameFeats::FillPage() {
    std::vector<std::string> ids;
    PagePC().FeatIds(-1, &ids);
    std::unordered_set<int> held;
    const TVeskLists& lists = PageLists();
    for (const std::string& id : ids) {
        const std::int32_t item = lists.LookupInt("Feats", "index", id, "feat");
        // A stored feat for which the lookup gives no row is left without a mark; its Entry is not
        // touched.
        if (item >= 0) held.insert(item);
    }
    // Exactly what "FeatList" holds: a list rewritten elsewhere (the wizards) loses its marks.
    for (int i = 0; i < clFeats->count(); ++i)
        SetChecked(i, held.count(i) > 0);
    // Comes after the marks, because "Held only" hides rows by them.
    ApplyFilter();
}

void TFrameFeats::ClearControls() {
    for (int i = 0; i < clFeats->count(); ++i)
        SetChecked(i, false);
    // Another character starts with every feat in view.
    edFilter->clear();
    ckHeldOnly->setChecked(false);
}

// The item already carries its new state here: Checked asks for the feat to be added, Unchecked
// for one Entry to be removed.
void TFrameFeats::clFeatsClickCheck(int i) {
    QListWidgetItem* item = clFeats->item(i);
    if (!item || !PageLoaded()) return;
    TNwnData& data = PagePC().Data();
    const std::int32_t feat = PageLists().LookupInt("Feats", "feat", i, "index");
    const TBicElement* list = data.FindElement("FeatList");
    if (!list->IsValid() || list->Type != TypeLIST) {
        SetChecked(i, false); // nothing can be held without the list
        return;
    }
    // Searches the list anew on each call, as it is needed before and after the change. With feats
    // 5, 9, 5 it gives 2 for feat 5, and -1 for a feat that is not there.
    auto lastHolding = [&] {
        const int count = GetListCount(data, "FeatList");
        int last = -1;
        for (int n = 0; n < count; ++n)
            if (GetElementInt(data, "FeatList:Feat[" + std::to_string(n) + "]") == feat) last = n;
        return last;
    };
    const int last = lastHolding();
    if (item->checkState() == Qt::Checked && last < 0)
        SetElementInt(data, "FeatList:Feat", feat, true, TypeUINT16);
    else if (last >= 0) {
        // The whole Entry goes: one that kept its other fields ("Uses") without "Feat" would
        // read as a bogus feat.
        TBicElement* held = data.FindElement("FeatList:Feat[" + std::to_string(last) + "]");
        if (held->IsValid() && held->Owner) data.DeleteEntry(held->Owner);
    }
    // The mark follows the list, not the click. When one of two copies of a feat was removed, the
    // other is found here and the box is checked again.
    SetChecked(i, lastHolding() >= 0);
}

} // namespace vesk
