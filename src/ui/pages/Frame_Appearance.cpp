/*
 * Moves the portrait name, portrait number, sound set and appearance type between the page and the
 * character data. FillPage reads the fields into the controls, and the change handlers write them
 * back, but only while Writing() is true. The fill and both portrait handlers end up in
 * UpdatePicture, which lets a chosen portrait number win over the typed name. PortraitsFolder has
 * to be set before a picture file can be found; FillPage sets it, and so does the browse button
 * when it is still empty.
 */
#include "ui/pages/Frame_Appearance.h"

#include "character/Class_NwnPC.h"
#include "character/Class_VeskLists.h"
#include "character/Header_Portraits.h"
#include "documents/TUserInterface.h"
#include "platform/Header_CodePage.h"
#include "platform/Header_Pictures.h"
#include "structures/Header_NwnData.h"
#include "structures/Header_NwnDataHL.h"
#include "ui/main/Form_Main.h"
#include "ui/main/Form_Splash.h"
#include "ui/main/Header_GameInstall.h"
#include "ui/pages/Form_PickPortrait.h"

#include <QFileInfo>

namespace vesk {

// The picture is made once, on the first call, and later calls return the same one. The built-in
// resources must be set up before the ":/" path can be read. If the load fails, a plain grey
// picture of the same size stands in, so the result is not null.
QImage PortraitPlaceholder() {
    InitBuiltinResources();
    static const QImage picture = [] {
        QImage p = LoadPicture(QStringLiteral(":/builtin/portrait_placeholder.jpg"));
        if (p.isNull()) {
            p = QImage(64, 100, QImage::Format_RGB32);
            p.fill(Qt::darkGray);
        }
        return p;
    }();
    return picture;
}

TFrameAppearance::TFrameAppearance(QWidget* parent) : TFrameBase(parent) {
    setObjectName(QStringLiteral("FrameAppearance"));
    img32Portrait = AddPicture("img32Portrait", 24, 32, 64, 100);
    // A portrait name is a resource name: the game keeps 16 characters of it.
    edPortrait = AddEdit("edPortrait", 112, 32, 161, 1, 16);
    imgBrowse = AddPicture("imgBrowse", 280, 32, 33, 21);
    imgBrowse->setCursor(Qt::PointingHandCursor);
    imgBrowse->setToolTip(QStringLiteral("Browse portraits"));
    cbPortraitId = AddCombo("cbPortraitId", 112, 80, 161);
    cbSoundSet = AddCombo("cbSoundSet", 112, 128, 161);
    cbAppearance = AddCombo("cbAppearance", 112, 176, 161);

    connect(imgBrowse, &TImage32::Click, this, &TFrameAppearance::imgBrowseClick);
    connect(cbPortraitId, &QComboBox::currentIndexChanged, this, [this] {
        if (Writing()) cbPortraitIdChange();
    });
    connect(edPortrait, &QLineEdit::textChanged, this, [this] {
        if (Writing()) edPortraitChange();
    });
    OnChosen(cbSoundSet, [this] {
        StoreCombo(cbSoundSet, "SoundSetFile", TypeUINT16, "Soundsets", "Soundset");
    });
    OnChosen(cbAppearance, [this] {
        StoreCombo(cbAppearance, "Appearance_Type", TypeUINT16, "Appearances", "Appearance");
    });
}

// For "PO_Elf" this tries PO_Elf.jpg and then po_elf.jpg, which matters where file names are
// case-sensitive.
QString TFrameAppearance::PortraitFile(const QString& name) const {
    if (name.isEmpty() || PortraitsFolder.isEmpty()) return QString();
    // Portrait names are resource names, which the game matches without regard to case;
    // the shipped pictures are named in lower case.
    for (const QString& candidate : {name, name.toLower()}) {
        const QString file = PortraitsFolder + candidate + QStringLiteral(".jpg");
        if (QFileInfo(file).isFile()) return file;
    }
    return QString();
}

void TFrameAppearance::UpdatePicture() {
    QString name;
    const int chosen = cbPortraitId->currentIndex();
    // Both 0 (the item for no number) and -1 (nothing selected) fall back to the typed name. From
    // 1 upward the row itself is the key: the name is looked up where "index" equals the chosen
    // row.
    if (chosen <= 0)
        name = edPortrait->text();
    else if (fmSkin)
        name = ToQt(PageLists().LookupText("NPCPortraits", "portrait", chosen, "index"));
    // The game's own picture when an install is in use, else the one shipped beside us.
    QImage picture = GamePortrait(name);
    // A file that exists but cannot be read leaves the picture null, so it ends at the placeholder
    // just like a missing one.
    if (picture.isNull())
        if (const QString file = PortraitFile(name); !file.isEmpty()) picture = LoadPicture(file);
    img32Portrait->SetPicture(picture.isNull() ? PortraitPlaceholder() : picture);
}

void TFrameAppearance::FillPage() {
    // The closing slash is needed, because PortraitFile puts the name straight after the folder.
    PortraitsFolder = fmSkin->ProgramFolder + QStringLiteral("Portraits/");
    edPortrait->setText(ToQt(PagePC().Portrait()));
    cbPortraitId->setCurrentIndex(FieldComboIndex("PortraitId", "PortraitId", "NPCPortraits"));
    cbSoundSet->setCurrentIndex(FieldComboIndex("SoundSetFile", "Soundset", "Soundsets"));
    cbAppearance->setCurrentIndex(FieldComboIndex("Appearance_Type", "Appearance", "Appearances"));
    // Drawn explicitly, since the change handlers stay quiet during a fill. It must come after the
    // folder, the name and the number are set, as it reads all three.
    UpdatePicture();
}

void TFrameAppearance::ClearControls() {
    TFrameBase::ClearControls();
    img32Portrait->Clear();
}

// An index of -1 redraws the picture but leaves the data as it is.
void TFrameAppearance::cbPortraitIdChange() {
    UpdatePicture();
    const int chosen = cbPortraitId->currentIndex();
    TNwnData& data = PagePC().Data();
    if (chosen == 0) {
        // The first item stands for no portrait number: the game then uses "Portrait".
        DeleteElementByPath(data, "PortraitId");
    } else if (chosen > 0) {
        // The row is not the portrait number; the list translates it, the reverse of what
        // FieldComboIndex does in the fill.
        SetElementInt(data, "PortraitId",
                      PageLists().LookupInt("NPCPortraits", "PortraitId", chosen, "index"), false,
                      TypeUINT16);
    }
}

// While a portrait number is chosen, the new name is stored but the picture keeps following the
// number.
void TFrameAppearance::edPortraitChange() {
    UpdatePicture();
    SetElementText(PagePC().Data(), "Portrait", FromQt(edPortrait->text()), false, TypeRESREF);
}

void TFrameAppearance::imgBrowseClick() {
    // The button can be clicked before any fill has set the folder.
    if (PortraitsFolder.isEmpty() && fmSkin)
        PortraitsFolder = fmSkin->ProgramFolder + QStringLiteral("Portraits/");
    if (!QFileInfo(PortraitsFolder + QString::fromLatin1(PortraitCatalogueName)).isFile()) {
        if (TUserInterface* ui = PageUI()) ui->ShowMessage(PortraitCatalogueMissingMessage);
        return;
    }
    TfmPickPortrait browser(PageUI(), window());
    browser.PortraitsFolder = PortraitsFolder;
    if (!edPortrait->text().isEmpty()) browser.PortraitName = edPortrait->text();
    // Setting the text raises textChanged, so edPortraitChange stores the name and redraws;
    // nothing more is needed here. A cancelled browser changes nothing.
    if (browser.exec() == QDialog::Accepted) edPortrait->setText(browser.PortraitName);
}

} // namespace vesk
