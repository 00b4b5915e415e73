/*
 * Lets the user pick one item blueprint and leaves it in Chosen. The constructor fills the source
 * combo and Sources in step, then loads the first source unless that would ask for a file.
 * Choosing a source replaces All, the full list; Search filters it into Listed and shows one grid
 * row per entry, so a row number indexes Listed. Accepting goes through done, which copies the
 * current row's entry to Chosen, while a loose file sets Chosen directly.
 */
#include "ui/pages/Form_AddItem.h"

#include "documents/TUserInterface.h"
#include "resources/Class_GameInstall.h"

#include <QVBoxLayout>

#include <filesystem>

namespace vesk {

namespace {
std::string BaseName(const std::string& file) {
    return std::filesystem::path(file).filename().string();
}
const char* const BlueprintFilter = "Item blueprints (*.uti)|*.uti|All files (*.*)|*.*";
const char* const PackageFilter =
    "Packages (*.mod;*.erf;*.hak;*.sav;*.nwm)|*.mod;*.erf;*.hak;*.sav;*.nwm|All files (*.*)|*.*";
} // namespace

TfmAddItem::TfmAddItem(TUserInterface* ui, const TItemRules& rules, TGameInstall* install,
                       const std::string& moduleFile, QWidget* owner)
    : TToolDialog(owner), UI(ui), Rules(rules), Install(install), ModuleFile(moduleFile) {
    setObjectName(QStringLiteral("fmAddItem"));
    setWindowTitle(QStringLiteral("Add Item"));
    cbSource = new QComboBox(this);
    cbSource->setObjectName(QStringLiteral("cbSource"));
    // Each addItem needs its push_back in the same order, because cbSourceChange looks up Sources
    // by the combo's index. With no install but a module open, index 0 is srcModule and index 1 is
    // srcPackage.
    if (Install && Install->IsValid()) {
        cbSource->addItem(QStringLiteral("Game install"));
        Sources.push_back(srcInstall);
    }
    if (!ModuleFile.empty()) {
        cbSource->addItem(QStringLiteral("This module: ") + DlgText(BaseName(ModuleFile)));
        Sources.push_back(srcModule);
    }
    // Added last and unconditionally, so Sources is never empty and the package entry sits at
    // count() - 1, where the Package button expects it.
    cbSource->addItem(QStringLiteral("Package file"));
    Sources.push_back(srcPackage);
    btPackage = new QPushButton(QStringLiteral("&Package..."), this);
    btFile = new QPushButton(QStringLiteral("Blueprint &File..."), this);
    edSearch = new QLineEdit(this);
    edSearch->setObjectName(QStringLiteral("edSearch"));
    edSearch->setPlaceholderText(QStringLiteral("Search by name or ResRef"));
    sgFound =
        new TPickGrid({QStringLiteral("ResRef"), QStringLiteral("Name"), QStringLiteral("From")},
                      {120, 180, 90}, 17, this);
    sgFound->setObjectName(QStringLiteral("sgFound"));
    sgFound->VisibleRows = 12;
    btOK = new QPushButton(QStringLiteral("&Add"), this);
    btOK->setDefault(true);
    btCancel = new QPushButton(QStringLiteral("Cancel"), this);

    auto* sourceRow = new QHBoxLayout;
    sourceRow->addWidget(cbSource, 1);
    sourceRow->addWidget(btPackage);
    sourceRow->addWidget(btFile);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(sourceRow);
    layout->addWidget(edSearch);
    layout->addWidget(sgFound);
    layout->addLayout(ButtonRow({btOK, btCancel}));
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // activated fires when the user picks an entry, even the one already shown, but not on
    // setCurrentIndex. The button below therefore has to call cbSourceChange itself.
    connect(cbSource, &QComboBox::activated, this, [this](int i) { cbSourceChange(i); });
    connect(btPackage, &QPushButton::clicked, this, [this] {
        cbSource->setCurrentIndex(cbSource->count() - 1);
        cbSourceChange(cbSource->count() - 1);
    });
    connect(btFile, &QPushButton::clicked, this, &TfmAddItem::btFileClick);
    connect(edSearch, &QLineEdit::textChanged, this, &TfmAddItem::Search);
    connect(sgFound, &QTableWidget::cellDoubleClicked, this, [this] { accept(); });
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Runs once the grid and search box exist, since listing uses both. With srcPackage in front
    // it would open a file dialog from the constructor.
    if (Sources.front() != srcPackage) cbSourceChange(0);
}

void TfmAddItem::cbSourceChange(int index) {
    if (index < 0 || index >= static_cast<int>(Sources.size())) return;
    switch (Sources[static_cast<std::size_t>(index)]) {
    case srcInstall: {
        TUIHourglass busy(UI);
        All = InstallBlueprints(*Install);
        DescribeBlueprints(All, Rules, Install);
        break;
    }
    case srcModule:
        // ShowPackage runs Search itself, so this case returns instead of breaking.
        ShowPackage(ModuleFile);
        return;
    case srcPackage: {
        TFileDialogState state;
        state.Filter = PackageFilter;
        // A cancelled dialog leaves All, Listed and the grid as they were.
        if (!UI || !UI->OpenFileDialog(state)) return;
        ShowPackage(state.FileName);
        return;
    }
    }
    Search();
}

void TfmAddItem::ShowPackage(const std::string& fileName) {
    TUIHourglass busy(UI);
    All = PackageBlueprints(fileName);
    DescribeBlueprints(All, Rules, Install);
    Search();
    // Tests All, not Listed, so a search text without matches raises no message.
    if (All.empty() && UI)
        UI->ShowMessage("The package " + BaseName(fileName) + " holds no item blueprint.");
}

void TfmAddItem::btFileClick() {
    TFileDialogState state;
    state.Filter = BlueprintFilter;
    if (!UI || !UI->OpenFileDialog(state)) return;
    Chosen = {};
    Chosen.Source = TBlueprintRef::File;
    Chosen.Where = state.FileName;
    Chosen.ResRef = std::filesystem::path(state.FileName).stem().string();
    // Calls the base version: this class's done would demand a current row and overwrite Chosen
    // with it.
    QDialog::done(Accepted);
}

void TfmAddItem::Search() {
    // Filters the list in memory, so typing does not read the source again.
    Listed = SearchBlueprints(All, DlgBytes(edSearch->text()));
    std::vector<QStringList> rows;
    for (const TBlueprintRef& r : Listed)
        rows.push_back({DlgText(r.ResRef), DlgText(r.Name), DlgText(r.Where)});
    sgFound->SetRows(rows);
    if (!Listed.empty()) sgFound->SetCurrentRow(0);
}

void TfmAddItem::ChooseRow(int row) {
    sgFound->SetCurrentRow(row);
}

void TfmAddItem::done(int result) {
    if (result == Accepted) {
        const int row = sgFound->CurrentRow();
        // Returning without the base call keeps the dialog open. A rejected dialog skips this
        // check and leaves Chosen untouched.
        if (row < 0 || row >= static_cast<int>(Listed.size())) return; // nothing chosen yet
        Chosen = Listed[static_cast<std::size_t>(row)];
    }
    QDialog::done(result);
}

} // namespace vesk
