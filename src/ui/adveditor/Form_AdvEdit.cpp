/*
 * Builds and runs the Advanced Editor dialog: the tree of a structure on top, an explanation and
 * one of three value panels below. The constructor makes the controls, actions and menu, connects
 * them and opens the file; Refresh() fills the tree at the first show. When the tree's current row
 * changes, VTChange() marks the node in the model, looks up its explanation and fills the panel
 * for its kind. Updating is set while VTChange() and ResetPanels() write to the panels themselves.
 * The tree's records point into Document, which therefore has to outlive the model.
 */
#include "ui/adveditor/Form_AdvEdit.h"

#include "documents/TUserInterface.h"
#include "platform/Header_CodePage.h"
#include "platform/Header_FileNames.h"
#include "platform/Header_Pictures.h"
#include "platform/Header_Shell.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QScrollBar>
#include <QVBoxLayout>

namespace vesk {

TfmAdvEdit::TfmAdvEdit(TUserInterface* ui, const QString& programFolder,
                       const std::string& fileName, QWidget* parent)
    : QDialog(parent), UI(ui), Document(std::make_unique<TNwnFile>(ui)),
      HelpFolder(programFolder + QStringLiteral("Help/Advanced/")) {
    setObjectName(QStringLiteral("fmAdvEdit"));
    setWindowTitle(QStringLiteral("Advanced Editor"));
    // The main window is hidden while the editor is open, so minimising the editor puts the
    // whole program away: it needs the button a dialog does not get by itself.
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    resize(570, 420);
    // Kept as a replaceable function, so the question can be answered without this input box.
    // Cancel leaves the caller's text as it was; accepting an empty box stores the empty text but
    // still answers false.
    AskFindText = [this](QString& text) {
        bool ok = false;
        const QString t =
            QInputDialog::getText(this, QStringLiteral("Find"), QStringLiteral("Label or value:"),
                                  QLineEdit::Normal, text, &ok);
        if (ok) text = t;
        return ok && !t.isEmpty();
    };
    // The controls come first: ConnectEvents() uses the tree's selection model, EditLink and the
    // panels' widgets, all of which are made there.
    CreateControls();
    CreateActions();
    CreateMenu();
    ConnectEvents();

    // Explanations are available when their table is: the memo's colour says so.
    ExplainTable = LoadExplainTable(HelpFolder + QStringLiteral("Explain.vesk.txt"));
    meExplain->setBackgroundRole(ExplainTable.empty() ? QPalette::Button : QPalette::Base);
    ResetPanels();

    if (!fileName.empty()) {
        // Only the caption follows the opening here. The tree stays empty until showEvent() calls
        // Refresh(), which checks Document->Loaded itself.
        if (Document->Open(fileName, false)) UpdateCaption();
    }
    EnableEditorActions(false);
    const QString picture = HelpFolder + QStringLiteral("Background.jpg");
    if (QFileInfo(picture).isFile()) SetBackground(LoadPicture(picture));
    ClipboardElement = std::make_unique<TBicElement>();
    // A file dropped anywhere on the editor opens in it, on its text boxes too.
    setAcceptDrops(true);
    // Filtering at the application lets the dialog see drag events before its child widgets, which
    // might take the drop as text. It is installed last because eventFilter() uses sgHEX, which
    // must exist by then.
    qApp->installEventFilter(this);
}

TfmAdvEdit::~TfmAdvEdit() {
    // Taken off before anything is torn down, so that events of other widgets no longer pass
    // through a half-destroyed dialog.
    qApp->removeEventFilter(this);
    // The tree's records point into the document: the tree goes first.
    VT->setModel(nullptr);
    // The model was made without a QObject parent, so it is deleted by hand. Document is a member
    // and is destroyed after this body ends, which gives the needed order.
    delete Model;
}

// ---- layout ---------------------------------------------------------------------------------

void TfmAdvEdit::CreateControls() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    split1 = new QSplitter(Qt::Vertical, this);
    split1->setObjectName(QStringLiteral("split1"));
    split1->setChildrenCollapsible(false);
    outer->addWidget(split1, 1);

    pnNav = new QWidget(split1);
    pnNav->setObjectName(QStringLiteral("pnNav"));
    pnNav->setMinimumHeight(50);
    auto* navLayout = new QVBoxLayout(pnNav);
    navLayout->setContentsMargins(0, 0, 0, 0);
    VT = new QTreeView(pnNav);
    VT->setObjectName(QStringLiteral("VT"));
    Model = new TAETreeModel(nullptr);
    VT->setModel(Model);
    // With equal row heights the view need not measure each row, and measuring would call data()
    // and make a record for it. For a long List this keeps the model's records lazy.
    VT->setUniformRowHeights(true);
    VT->setAlternatingRowColors(true);
    // Editors open only on request: a double click is routed by OnDoubleClick() to the command of
    // its column, and so it must not expand the node either.
    VT->setEditTriggers(QAbstractItemView::NoEditTriggers);
    VT->setExpandsOnDoubleClick(false);
    VT->setSelectionMode(QAbstractItemView::SingleSelection);
    VT->setSelectionBehavior(QAbstractItemView::SelectRows);
    VT->setContextMenuPolicy(Qt::CustomContextMenu);
    VT->header()->setSectionsMovable(false);
    VT->header()->setStretchLastSection(true);
    // The name column holds an Entry's place and Tag ("[12] NW_IT_MPOTION001") a few levels
    // down.
    VT->header()->resizeSection(0, 230);
    VT->header()->resizeSection(1, 75);
    VT->header()->resizeSection(2, 253);
    EditLink = new TPropertyEditLink(this);
    VT->setItemDelegate(EditLink);
    navLayout->addWidget(VT);

    pnText = new QWidget(split1);
    pnText->setObjectName(QStringLiteral("pnText"));
    pnText->setMinimumSize(562, 150);
    auto* textLayout = new QHBoxLayout(pnText);
    textLayout->setContentsMargins(0, 0, 0, 0);
    split2 = new QSplitter(Qt::Horizontal, pnText);
    split2->setObjectName(QStringLiteral("split2"));
    split2->setChildrenCollapsible(false);
    textLayout->addWidget(split2);

    // Gives a panel its layout with a title bar on top and returns the layout, so the caller can
    // add the content below. The label goes out through the title reference, which sets the member
    // passed in.
    auto titled = [](QWidget* panel, QLabel*& title, const char* name, const char* text) {
        auto* layout = new QVBoxLayout(panel);
        layout->setContentsMargins(2, 2, 2, 2);
        layout->setSpacing(2);
        title = new QLabel(QString::fromLatin1(text), panel);
        title->setObjectName(QLatin1String(name));
        title->setAutoFillBackground(true);
        title->setBackgroundRole(QPalette::Mid);
        layout->addWidget(title);
        return layout;
    };

    pnExplain = new QWidget(split2);
    pnExplain->setObjectName(QStringLiteral("pnExplain"));
    QVBoxLayout* explainLayout = titled(pnExplain, txtExplain, "txtExplain", " Explain");
    auto* stack = new QWidget(pnExplain);
    // Text and page share one place. The memo is added first and is thus shown until
    // ShowExplanation() switches to the browser.
    stExplain = new QStackedLayout(stack);
    meExplain = new QPlainTextEdit(stack);
    meExplain->setObjectName(QStringLiteral("meExplain"));
    meExplain->setReadOnly(true);
    meExplain->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    webExplain = new QTextBrowser(stack);
    webExplain->setObjectName(QStringLiteral("webExplain"));
    webExplain->setOpenLinks(true);
    stExplain->addWidget(meExplain);
    stExplain->addWidget(webExplain);
    explainLayout->addWidget(stack, 1);

    pnEdit = new QWidget(split2);
    pnEdit->setObjectName(QStringLiteral("pnEdit"));
    QVBoxLayout* editLayout = titled(pnEdit, txtEdit, "txtEdit", " Text Editor");

    // pnSTRING, pnSTRREF and pnHEX sit in the same layout one below the other; ShowEditPanel()
    // keeps one visible, which then gets the whole height.
    pnSTRING = new QWidget(pnEdit);
    pnSTRING->setObjectName(QStringLiteral("pnSTRING"));
    auto* stringLayout = new QVBoxLayout(pnSTRING);
    stringLayout->setContentsMargins(0, 0, 0, 0);
    meSTRING = new QPlainTextEdit(pnSTRING);
    meSTRING->setObjectName(QStringLiteral("meSTRING"));
    stringLayout->addWidget(meSTRING);
    editLayout->addWidget(pnSTRING, 1);

    pnSTRREF = new QWidget(pnEdit);
    pnSTRREF->setObjectName(QStringLiteral("pnSTRREF"));
    auto* strrefLayout = new QVBoxLayout(pnSTRREF);
    strrefLayout->setContentsMargins(0, 0, 0, 0);
    strrefLayout->setSpacing(2);
    pnControls = new QWidget(pnSTRREF);
    pnControls->setObjectName(QStringLiteral("pnControls"));
    auto* controls = new QHBoxLayout(pnControls);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(2);
    lbSTRREF_Lang = new QLabel(QStringLiteral("STRREF Language:"), pnControls);
    auto button = [](QWidget* parent, const char* name, const char* text, int width) {
        auto* b = new QPushButton(QString::fromLatin1(text), parent);
        b->setObjectName(QLatin1String(name));
        b->setFixedWidth(width);
        // In a QDialog push buttons are auto-default, so Enter typed in a line edit would press
        // one of them.
        b->setAutoDefault(false);
        return b;
    };
    btSTRREF_Back = button(pnControls, "btSTRREF_Back", "<<", 28);
    edSTRREF_Lang = new QLineEdit(pnControls);
    edSTRREF_Lang->setObjectName(QStringLiteral("edSTRREF_Lang"));
    edSTRREF_Lang->setMaxLength(4);
    edSTRREF_Lang->setFixedWidth(40);
    btSTRREF_Next = button(pnControls, "btSTRREF_Next", ">>", 28);
    btSTRREF_New = button(pnControls, "btSTRREF_New", "New", 40);
    btSTRREF_Del = button(pnControls, "btSTRREF_Del", "Del", 40);
    controls->addWidget(lbSTRREF_Lang);
    controls->addWidget(btSTRREF_Back);
    controls->addWidget(edSTRREF_Lang);
    controls->addWidget(btSTRREF_Next);
    controls->addWidget(btSTRREF_New);
    controls->addWidget(btSTRREF_Del);
    controls->addStretch(1);
    // The talk table's number on a row of its own: the game's text for it, when the value
    // has no strings, shows greyed in the memo below.
    auto* refRow = new QWidget(pnSTRREF);
    refRow->setObjectName(QStringLiteral("pnSTRREF_Ref"));
    auto* refLayout = new QHBoxLayout(refRow);
    refLayout->setContentsMargins(0, 0, 0, 0);
    refLayout->setSpacing(2);
    lbSTRREF_Ref = new QLabel(QStringLiteral("Talk table number:"), refRow);
    edSTRREF_Ref = new QLineEdit(refRow);
    edSTRREF_Ref->setObjectName(QStringLiteral("edSTRREF_Ref"));
    // Eleven characters hold a minus sign and ten digits.
    edSTRREF_Ref->setMaxLength(11);
    edSTRREF_Ref->setFixedWidth(90);
    edSTRREF_Ref->setToolTip(QStringLiteral("-1: no number (the strings alone)"));
    refLayout->addWidget(lbSTRREF_Ref);
    refLayout->addWidget(edSTRREF_Ref);
    refLayout->addStretch(1);
    meSTRREF = new QPlainTextEdit(pnSTRREF);
    meSTRREF->setObjectName(QStringLiteral("meSTRREF"));
    strrefLayout->addWidget(pnControls);
    strrefLayout->addWidget(refRow);
    strrefLayout->addWidget(meSTRREF, 1);
    editLayout->addWidget(pnSTRREF, 1);

    pnHEX = new QWidget(pnEdit);
    pnHEX->setObjectName(QStringLiteral("pnHEX"));
    auto* hexLayout = new QVBoxLayout(pnHEX);
    hexLayout->setContentsMargins(0, 0, 0, 0);
    hexLayout->setSpacing(2);
    pnInfo = new QWidget(pnHEX);
    pnInfo->setObjectName(QStringLiteral("pnInfo"));
    auto* info = new QGridLayout(pnInfo);
    info->setContentsMargins(0, 0, 0, 0);
    info->setHorizontalSpacing(4);
    info->setVerticalSpacing(2);
    auto field = [this](const char* name, int maxLength, bool readOnly) {
        auto* e = new QLineEdit(pnInfo);
        e->setObjectName(QLatin1String(name));
        // A maxLength of 0 means no limit of its own: the line edit keeps Qt's default.
        if (maxLength > 0) e->setMaxLength(maxLength);
        e->setReadOnly(readOnly);
        if (readOnly) e->setBackgroundRole(QPalette::Button);
        return e;
    };
    // Five characters, so that a length of 10000 can be typed and refused.
    edHEX_Len = field("edHEX_Len", 5, false);
    edHEX_Pos = field("edHEX_Pos", 0, true);
    edHEX_8Bit = field("edHEX_8Bit", 0, true);
    edHEX_32Bit = field("edHEX_32Bit", 0, true);
    btHEX_Set = button(pnInfo, "btHEX_Set", "Set", 40);
    for (QLineEdit* e : {edHEX_Len, edHEX_Pos, edHEX_8Bit})
        e->setFixedWidth(52);
    info->addWidget(new QLabel(QStringLiteral("Length:"), pnInfo), 0, 0);
    info->addWidget(edHEX_Len, 0, 1);
    info->addWidget(btHEX_Set, 0, 2);
    info->addWidget(new QLabel(QStringLiteral("Pos:"), pnInfo), 0, 3);
    info->addWidget(edHEX_Pos, 0, 4, Qt::AlignLeft);
    info->addWidget(new QLabel(QStringLiteral("8-Bit:"), pnInfo), 1, 0);
    info->addWidget(edHEX_8Bit, 1, 1);
    info->addWidget(new QLabel(QStringLiteral("32-Bit:"), pnInfo), 1, 3);
    info->addWidget(edHEX_32Bit, 1, 4);
    info->setColumnStretch(4, 1);
    sgHEX = new QTableWidget(pnHEX);
    sgHEX->setObjectName(QStringLiteral("sgHEX"));
    sgHEX->horizontalHeader()->hide();
    sgHEX->verticalHeader()->hide();
    // The style's minimum section size can be larger than 17 pixels, so it is lowered along with
    // the default size; otherwise the cells could not get that small.
    sgHEX->horizontalHeader()->setMinimumSectionSize(17);
    sgHEX->verticalHeader()->setMinimumSectionSize(17);
    sgHEX->horizontalHeader()->setDefaultSectionSize(17);
    sgHEX->verticalHeader()->setDefaultSectionSize(17);
    sgHEX->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgHEX->setSelectionMode(QAbstractItemView::SingleSelection);
    sgHEX->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    sgHEX->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Two digits in a 17-pixel cell: a small font, no padding, no eliding.
    QFont small = sgHEX->font();
    small.setPixelSize(9);
    sgHEX->setFont(small);
    sgHEX->setTextElideMode(Qt::ElideNone);
    sgHEX->setWordWrap(false);
    sgHEX->setShowGrid(true);
    sgHEX->setStyleSheet(QStringLiteral("QTableWidget::item { padding: 0px; margin: 0px; }"));
    // Both objects are watched: keys arrive at the table itself, while the viewport's size is the
    // area left for cells beside the scroll bar.
    sgHEX->installEventFilter(this);
    sgHEX->viewport()->installEventFilter(this);
    hexLayout->addWidget(pnInfo);
    hexLayout->addWidget(sgHEX, 1);
    editLayout->addWidget(pnHEX, 1);

    // The panels are already children of the splitters; adding them here fixes their order, tree
    // above text and explanation left of editor, which the size lists in resizeEvent() count on.
    split1->addWidget(pnNav);
    split1->addWidget(pnText);
    split2->addWidget(pnExplain);
    split2->addWidget(pnEdit);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    outer->addWidget(StatusBar);
}

void TfmAdvEdit::ConnectEvents() {
    // The selection model belongs to the model set on the view. A later setModel() would create
    // another one, and this connection would have to be made again.
    connect(VT->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { VTChange(); });
    connect(VT, &QTreeView::doubleClicked, this, &TfmAdvEdit::OnDoubleClick);
    connect(VT, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The popup's state is prepared before the menu opens. The position is relative to the
        // viewport, not the tree widget with its header, so it is mapped from there.
        VTContextPopup(pos);
        popData->popup(VT->viewport()->mapToGlobal(pos));
    });
    // The permission works once: it is read and cleared in the same call, so a command must set
    // EditAllowed again for each editor it opens.
    EditLink->AskEditAllowed = [this] {
        const bool allowed = EditAllowed;
        EditAllowed = false;
        return allowed;
    };
    EditLink->Apply = [this](TAENodeRec* node, int column, const QString& text) {
        ApplyEdit(node, column, text);
    };
    // Runs however the editor closes, by accepting or by cancelling, so the actions are set again
    // in both cases.
    connect(EditLink, &QAbstractItemDelegate::closeEditor, this,
            [this] { EnableEditorActions(false); });
    connect(meSTRING, &QPlainTextEdit::textChanged, this, &TfmAdvEdit::meSTRINGChange);
    // textChanged also fires when the code fills these boxes, which is why filling them needs
    // Updating. The flag passed tells the language box (true) from the text memo (false).
    connect(edSTRREF_Lang, &QLineEdit::textChanged, this, [this] { StrRefChange(true); });
    connect(meSTRREF, &QPlainTextEdit::textChanged, this, [this] { StrRefChange(false); });
    // textEdited fires for the user's typing only, not for setText(), so showing another value's
    // number does not come back as a change.
    connect(edSTRREF_Ref, &QLineEdit::textEdited, this, &TfmAdvEdit::StrRefNumberChange);
    connect(btSTRREF_Back, &QPushButton::clicked, this, &TfmAdvEdit::btSTRREF_BackClick);
    connect(btSTRREF_Next, &QPushButton::clicked, this, &TfmAdvEdit::btSTRREF_NextClick);
    connect(btSTRREF_New, &QPushButton::clicked, this, &TfmAdvEdit::btSTRREF_NewClick);
    connect(btSTRREF_Del, &QPushButton::clicked, this, &TfmAdvEdit::btSTRREF_DelClick);
    connect(btHEX_Set, &QPushButton::clicked, this, &TfmAdvEdit::btHEX_SetClick);
    connect(sgHEX, &QTableWidget::currentCellChanged, this, &TfmAdvEdit::HexCellSelected);
}

void TfmAdvEdit::SetMemoEnabled(QPlainTextEdit* memo, bool enabled) {
    // The colour role is changed too, so that a memo without a value to edit looks like the panel
    // around it.
    memo->setEnabled(enabled);
    memo->setBackgroundRole(enabled ? QPalette::Base : QPalette::Button);
}

void TfmAdvEdit::ShowEditPanel(QWidget* panel) {
    for (QWidget* p : {pnSTRING, pnSTRREF, pnHEX})
        p->setVisible(p == panel);
}

void TfmAdvEdit::ResetPanels() {
    // The old value is put back rather than false, so a call made while Updating is already set
    // does not end the caller's protection early.
    const bool was = Updating;
    Updating = true;
    meSTRING->clear();
    SetMemoEnabled(meSTRING, false);
    ShowEditPanel(pnSTRING);
    Updating = was;
}

// ---- window events ----------------------------------------------------------------------------

void TfmAdvEdit::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Qt sends a show event again when the window comes back, for example after being minimised.
    // The flag keeps that from rebuilding the tree and losing the expanded nodes and the
    // selection.
    if (!FShown) {
        FShown = true;
        Refresh();
    }
}

void TfmAdvEdit::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The tree gets half the window's height less 50 pixels and the lower part the rest: at 420
    // that is 160 for the tree. Sizes the user dragged are replaced on every resize.
    const int nav = height() / 2 - 50;
    split1->setSizes({nav, split1->height() - nav});
    // The right half is found by subtraction, so an odd width loses no pixel: 571 gives 285 and
    // 286.
    split2->setSizes({pnText->width() / 2, pnText->width() - pnText->width() / 2});
    if (SelectedNode()) FillHexGrid();
}

void TfmAdvEdit::keyPressEvent(QKeyEvent* event) {
    // Closing drops every unsaved change, so a stray Escape (say in the STRING memo) must not
    // close the window as it would close a dialog.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfmAdvEdit::closeEvent(QCloseEvent* event) {
    // The editor's document goes with the window: its changes are asked about first.
    if (!ConfirmDiscard()) {
        // An ignored close event keeps the window open, together with the document and its
        // changes.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

bool TfmAdvEdit::eventFilter(QObject* object, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop) {
        // The filter sees drags over every window of the program, so only widgets whose window is
        // this dialog are handled. If TakeFileDrop() does not take the event, it goes on to the
        // widget as usual.
        auto* widget = qobject_cast<QWidget*>(object);
        if (widget && widget->window() == this &&
            TakeFileDrop(this, event, [this](const QString& file) { OpenFile(file); }))
            return true;
    }
    if (object == sgHEX->viewport() && event->type() == QEvent::Resize) FillHexGrid();
    if (object == sgHEX) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Arrow keys have no text and Enter's is not printable, so they pass on and the table
            // moves as usual. A typed character is stopped here, or the table would use it for its
            // keyboard search.
            const QString text = key->text();
            if (!text.isEmpty() && text[0].isPrint()) {
                HexKeyPress(text[0]); // every typed character is the grid's
                return true;
            }
        } else if (event->type() == QEvent::Resize) {
            FillHexGrid();
        }
    }
    return QDialog::eventFilter(object, event);
}

// ---- the tree ----------------------------------------------------------------------------------

TAENodeRec* TfmAdvEdit::SelectedNode() const {
    // The view's current index is the source of the selection; the model's Selected serves the
    // drawing and is set from this in VTChange().
    return Model->Node(VT->currentIndex());
}

void TfmAdvEdit::SelectNode(TAENodeRec* node) {
    const QModelIndex index = Model->IndexOf(node);
    if (!index.isValid()) return;
    // Selecting the node that is already current emits no currentChanged, so VTChange() is called
    // by hand to refresh the panels. In the other branch the signal does it, and a second call
    // would be wasted.
    if (Model->Node(VT->currentIndex()) == node) {
        VT->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect |
                                                QItemSelectionModel::Rows);
        VTChange();
    } else {
        VT->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
    }
    VT->scrollTo(index);
}

void TfmAdvEdit::Refresh() {
    // Without a loaded document the model gets no structure, so no record is left pointing at old
    // data.
    if (!Document->Loaded) {
        Model->SetStructure(nullptr);
        EnableEditorActions(false);
        return;
    }
    // The busy cursor lasts as long as this object, that is, to the end of the method.
    TUIHourglass busy(UI);
    // Comes before SetStructure(), so the new rows are read after the renumbering; an Entry's
    // Index shows in its tooltip.
    Document->Data.Renumber(Document->Data.Entries.At(0));
    Model->SetStructure(&Document->Data);
    TAENodeRec* top = Model->TopNode();
    if (top) {
        // Expanding reports the top node's children to the view; selecting it then runs
        // VTChange(), which fills the panels for the new structure.
        VT->expand(Model->IndexOf(top));
        SelectNode(top);
    }
    VT->setFocus();
}

void TfmAdvEdit::UpdateCaption() {
    QString caption = QStringLiteral("AE: ") + DisplayPath(Document->FileName);
    const TNwnPackageData& file = Document->Package;
    // For a resource inside a package the caption names both, as in "AE: path : name.type"; a
    // plain file has no ResName and shows its path alone.
    if (!file.ResName.empty())
        caption +=
            QStringLiteral(" : ") + ToQt(file.ResName) + QLatin1Char('.') + ToQt(file.ResTypeText);
    setWindowTitle(caption);
}

void TfmAdvEdit::ShowExplanation(const std::string& key) {
    meExplain->clear();
    // Back to the memo first, so that a page shown for the node before does not stay when the new
    // key has only text or no entry.
    stExplain->setCurrentWidget(meExplain);
    if (ExplainTable.empty()) return;
    QString t = ExplainLookup(ExplainTable, HelpFolder, key);
    // The lookup answers either text or the address of a page. A page replaces the whole memo, so
    // the bounds text below is not added to it.
    if (t.startsWith(QLatin1String("file://"))) {
        webExplain->setSource(QUrl(t));
        stExplain->setCurrentWidget(webExplain);
        return;
    }
    if (!t.isEmpty()) t += QStringLiteral("\n\n");
    // The bounds depend on the current node, not on key: an Entry uses "Entry*Bounds", an Element
    // its type's name followed by "*Bounds". The tree's current index must therefore be set before
    // this is called.
    TAENodeRec* node = SelectedNode();
    if (node && node->Kind == nkEntry)
        t += ExplainLookup(ExplainTable, HelpFolder, "Entry*Bounds");
    else if (node && node->Element)
        t += ExplainLookup(ExplainTable, HelpFolder, TypeName(node->Element->Type) + "*Bounds");
    meExplain->setPlainText(t);
}

void TfmAdvEdit::VTChange() {
    // Clearing and filling the memos below fires their change signals; with Updating set, these
    // are the program's changes and not the user's. The old value is restored at the end, as calls
    // can nest.
    const bool was = Updating;
    Updating = true;
    TAENodeRec* node = SelectedNode();
    // Also called with no node, which takes the underline off the last one.
    Model->SetSelectedNode(node);
    EnableEditorActions(false);
    // The memo is emptied and disabled for every node first; only a STRING Element turns it on
    // again below, so no other kind leaves the former node's text open to editing.
    meSTRING->clear();
    SetMemoEnabled(meSTRING, false);
    StatusBar->showMessage(node ? NodePath(*node) : QString());
    if (node) {
        switch (node->Kind) {
        case nkEntry:
            ShowExplanation("Entry*");
            ShowEditPanel(pnSTRING);
            break;
        case nkStrRef:
            ShowExplanation(node->Element->Label);
            // Unlike its neighbours this case does not call ShowEditPanel() itself; the panel is
            // left to FillStrRefPanel().
            FillStrRefPanel();
            break;
        case nkData:
            ShowExplanation(node->Element->Label);
            FillHexGrid();
            ShowEditPanel(pnHEX);
            break;
        default:
            ShowExplanation(node->Element->Label);
            // Other types shown here, such as numbers and Lists, keep the disabled memo; a value
            // among them is edited in the tree's third column.
            if (node->Element->Type == TypeSTRING) {
                // Enabled before the text is set, both under Updating, so the memo is ready for
                // typing as soon as the node is shown.
                SetMemoEnabled(meSTRING, true);
                meSTRING->setPlainText(ToQt(ValueToText(node->Element->Value)));
            }
            ShowEditPanel(pnSTRING);
            break;
        }
    }
    Updating = was;
}

void TfmAdvEdit::OnDoubleClick(const QModelIndex& index) {
    if (!index.isValid()) return;
    // The column chooses the command: name 0, type 1, value 2. Going through the action makes a
    // double click obey the same enabled state as the menu.
    QAction* action = index.column() == 0   ? actRename
                      : index.column() == 1 ? actChangeType
                                            : actEditValue;
    if (action->isEnabled()) action->trigger();
}

void TfmAdvEdit::SetBackground(const QImage& picture) {
    // Only the viewport's palette is changed, so the header and scroll bars keep their look. A
    // null picture puts back the style's palette and the row bands.
    Background = picture;
    QPalette palette = VT->viewport()->palette();
    if (picture.isNull()) {
        palette = VT->style()->standardPalette();
        VT->setAlternatingRowColors(true);
    } else {
        // Behind the nodes, tiled; bands would hide it.
        palette.setBrush(QPalette::Base, QBrush(QPixmap::fromImage(picture)));
        VT->setAlternatingRowColors(false);
    }
    VT->viewport()->setPalette(palette);
    // Asks for a repaint of the visible area, so the new background appears without waiting for a
    // change in the tree.
    VT->viewport()->update();
}

} // namespace vesk
