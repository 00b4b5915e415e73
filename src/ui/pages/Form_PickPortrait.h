// TfmPickPortrait, "Tleilaxu": the portrait browser of the Appearance page. It shows the
// pictures of the Portraits folder as a row of thumbnails, filtered by the catalogue's
// categories and by gender, and answers the portrait name the user picked. With a game install
// in use, its portraits table adds a first category, and the pictures are the game's own.
//
// The window holds no catalogue rules: it reads Portraits.vesk.txt through the core
// (character/Header_Portraits.h) and only shows what the core collects. BrowseList is a hidden
// grid in step with BrowseGrid: column n of its row 0 holds the name whose picture cell n shows.
// Selecting a cell puts its name into edPortrait; each refilling of the row (on show and on
// every filter change) moves the selection but then puts back the name edPortrait held, so a
// filter change never changes the choice by itself.
#pragma once

#include "character/Header_Portraits.h"
#include "ui/dialogs/Header_Dialogs.h"

#include <QComboBox>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTableWidget>

#include <string>
#include <vector>

namespace vesk {

class TUserInterface;

/// Shown when the Portraits folder has no catalogue, by the page and by the browser alike.
extern const char* const PortraitCatalogueMissingMessage;
/// The category of the game install's own portraits, listed first while an install is in use.
extern const char* const GamePortraitsCategory;

class TfmPickPortrait : public TToolDialog {
    Q_OBJECT
public:
    /// Width and height of a thumbnail cell; pictures are drawn PictureInset pixels into it.
    static constexpr int CellWidth = 80, CellHeight = 116, PictureInset = 8;
    /// How many pictures show side by side at the browser's first width.
    static constexpr int ShownPictures = 7;
    /// That width: the pictures with their grid lines, the grid's frame and the margins.
    static constexpr int ShownWidth = ShownPictures * (CellWidth + 1) + 13 + 20;

    /// Builds the browser; messages go to UI; centred on Owner's window.
    explicit TfmPickPortrait(TUserInterface* ui, QWidget* owner = nullptr);

    /// The folder holding Portraits.vesk.txt and the NAME.jpg pictures, ending in "/".
    QString PortraitsFolder;
    /// In: the current portrait name (may be empty); out, after OK: the chosen name.
    QString PortraitName;

    QTableWidget* BrowseGrid;
    QTableWidget* BrowseList;
    QComboBox* cbRace;
    QComboBox* cbGender;
    QLineEdit* edPortrait;
    QPushButton* btOK;
    QPushButton* btCancel;

    /// The picture of Name from the Portraits folder; null when it is missing or broken.
    QImage PortraitPicture(const QString& name);
    /// The name in cell Column of BrowseList; empty outside the row.
    QString NameAt(int column) const;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    /// The controls' places for the browser's width.
    void PlaceControls();
    /// Reads the catalogue, fills the combos, preselects the current name and shows the row.
    void FormShow();
    /// Collects the names for the two combos and refills both grids.
    void ShowPortraits();
    /// Column of BrowseGrid became current.
    void BrowseGridSelect(int column);

    TUserInterface* UI;
    TPortraitCatalogue Catalogue;
    QHash<QString, QImage> Pictures; // loaded once per name, null ones included
    bool Filling = false;            // the combos are being filled: no showing update yet
};

} // namespace vesk
