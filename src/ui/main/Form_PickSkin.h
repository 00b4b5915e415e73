// TfmPickSkin, "Gimme' some skin": the skin chooser. It lists the folders below the skins
// folder, shows the chosen skin's "Preview.jpg" (or "No Preview Available") and its
// "About.txt", and answers the picked name.
#pragma once

#include "ui/main/Class_Image32.h"

#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

namespace vesk {

class TfmPickSkin : public QDialog {
    Q_OBJECT
public:
    /// Builds the chooser; set SkinsFolder and PickedSkin before showing it.
    explicit TfmPickSkin(QWidget* parent = nullptr);

    /// The folder holding the skin folders, ending in "/".
    QString SkinsFolder;
    /// In: the skin in use; out: the skin last selected.
    QString PickedSkin;

    /// Lists the skins and selects PickedSkin (runs when the dialog shows).
    void FillSkins();

    QLabel* lbSkins;
    QListWidget* liSkins;
    QTabWidget* jpcTabs;
    QWidget* tsPreview;
    QWidget* tsAbout;
    QLabel* jpNoPreview;
    TImage32* imgPreview;
    QPlainTextEdit* jmeAbout;
    QPushButton* btPick;
    QPushButton* btCancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    /// The selection moved to Row: show that skin's preview and about text.
    void liSkinsChange(int row);
};

} // namespace vesk
