// "Changes": what a save would change in the file on disk, one row per changed Element: its
// path, the value in the file and the value in the document (an Element added or removed has
// one of the two). Resizable, closed with "&Close" or Escape.
#pragma once

#include "structures/Header_StructureDiff.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <string>
#include <vector>

namespace vesk {

class TfmChanges : public QDialog {
public:
    TfmChanges(const std::string& fileName, const std::vector<TFieldChange>& changes,
               QWidget* owner = nullptr);

    QLabel* lbFile = nullptr;
    QTreeWidget* tvChanges = nullptr;
    QPushButton* btClose = nullptr;
};

} // namespace vesk
