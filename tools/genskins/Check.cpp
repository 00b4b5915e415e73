/*
 * Checks a data folder's skins and built-in pictures by listing the expected names and sizes,
 * decoding each picture found and comparing its dimensions. CheckData owns a single report and
 * hands it by reference through the skin checks, then the built-in ones. A fault is printed at
 * once and counted, and checking carries on, so one run shows as many problems as it can. The
 * final answer comes from that count alone.
 */
#include "Check.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QSize>

#include <cstdio>
#include <vector>

namespace vesk::art {

namespace {

// Name has no folder or extension; PicturePath adds both, so one entry covers a JPEG or a BMP.
struct TExpected {
    QString Name;
    QSize Size;
};

// These strings become the ends of file names, so "vitals" stands for btn_vitals, btnh_vitals,
// frame_vitals and form_vitals. Renaming one here means renaming the pictures in every skin.
const QStringList PageNames = {"vitals", "appearance", "stats",    "classes",
                               "skills", "feats",      "abilities"};
// Pages added later: a skin may lack even their buttons, but ours have them all.
const QStringList LaterPageNames = {"inventory"};

// The pictures the program loads from a skin, with the size of the control each one fills.
std::vector<TExpected> RequiredPictures() {
    // The sizes repeat numbers from Layouts.h, which is not included here, so a changed rectangle
    // there must be changed here too.
    std::vector<TExpected> list = {{"form", {510, 370}},
                                   {"btn_menu", {40, 10}},
                                   {"btn_min", {11, 10}},
                                   {"btn_done", {11, 10}},
                                   {"btn_pbrowse", {33, 21}}};
    for (const QString& page : PageNames)
        list.push_back({"btn_" + page, {130, 40}});
    list.push_back({"frame", {350, 320}});
    // "neutral" occurs on both alignment axes; the lc and ge prefixes keep the two files apart.
    for (const char* n : {"lawful", "neutral", "true", "chaotic"})
        list.push_back({QString("align_lc_") + n, {80, 16}});
    for (const char* n : {"good", "neutral", "evil"})
        list.push_back({QString("align_ge_") + n, {80, 16}});
    return list;
}

// The seven first pages add three pictures each, as their btn_ is already in the required list,
// and the later page adds four. That makes 25, and with the 20 required ones 45 per skin.
std::vector<TExpected> OptionalPictures() {
    std::vector<TExpected> list;
    for (const QString& page : PageNames) {
        list.push_back({"btnh_" + page, {130, 40}});
        list.push_back({"frame_" + page, {350, 320}});
        list.push_back({"form_" + page, {510, 370}});
    }
    for (const QString& page : LaterPageNames) {
        list.push_back({"btn_" + page, {130, 40}});
        list.push_back({"btnh_" + page, {130, 40}});
        list.push_back({"frame_" + page, {350, 320}});
        list.push_back({"form_" + page, {510, 370}});
    }
    return list;
}

// Pass this by reference: a copy would keep its own count, and its faults would not reach the
// final answer.
class TReport {
public:
    void Fault(const QString& text) {
        std::fprintf(stderr, "FAULT: %s\n", qPrintable(text));
        ++Faults;
    }
    bool Clean() const { return Faults == 0; }

private:
    int Faults = 0;
};

// A picture must decode and have exactly the expected size.
void CheckPicture(TReport& report, const QString& path, QSize size) {
    QImageReader reader(path);
    const QImage image = reader.read();
    // A null image has no useful size, so this case comes first and reports the reader's reason
    // instead of a size mismatch.
    if (image.isNull())
        report.Fault(path + " does not decode: " + reader.errorString());
    else if (image.size() != size)
        report.Fault(QString("%1 is %2x%3, expected %4x%5")
                         .arg(path)
                         .arg(image.width())
                         .arg(image.height())
                         .arg(size.width())
                         .arg(size.height()));
}

// Answers an empty string when neither file exists, which callers must test before decoding. When
// both exist, the BMP is not looked at.
QString PicturePath(const QString& folder, const QString& name) {
    // The program takes the JPEG when both exist.
    const QString jpg = folder + "/" + name + ".jpg";
    if (QFileInfo::exists(jpg)) return jpg;
    const QString bmp = folder + "/" + name + ".bmp";
    return QFileInfo::exists(bmp) ? bmp : QString();
}

void CheckSkin(TReport& report, const QString& folder) {
    // Every skin we ship is complete: all required and all optional pictures.
    std::vector<TExpected> all = RequiredPictures();
    for (const TExpected& e : OptionalPictures())
        all.push_back(e);
    for (const TExpected& e : all) {
        const QString path = PicturePath(folder, e.Name);
        if (path.isEmpty())
            report.Fault(folder + " lacks the picture " + e.Name);
        else
            CheckPicture(report, path, e.Size);
    }
    // The preview is accepted only as a JPEG, while Wayboard below goes through PicturePath and
    // may also be a BMP.
    const QString preview = folder + "/Preview.jpg";
    if (!QFileInfo::exists(preview))
        report.Fault(folder + " lacks Preview.jpg");
    else
        CheckPicture(report, preview, {255, 185});
    const QString wayboard = PicturePath(folder, "Wayboard");
    if (wayboard.isEmpty())
        report.Fault(folder + " lacks Wayboard.jpg");
    else
        CheckPicture(report, wayboard, {340, 360});
    QFile about(folder + "/About.txt");
    // Trimming makes a file of nothing but blanks and line breaks count as empty.
    if (!about.open(QIODevice::ReadOnly) || about.readAll().trimmed().isEmpty())
        report.Fault(folder + " lacks a readable About.txt");
}

void CheckBuiltin(TReport& report, const QString& folder) {
    QFile qrc(folder + "/builtin.qrc");
    if (!qrc.open(QIODevice::ReadOnly)) {
        report.Fault(folder + "/builtin.qrc is missing");
        return;
    }
    const QString text = QString::fromUtf8(qrc.readAll());
    // The pattern itself contains )" and would end a plain raw string early, hence the re
    // delimiter. Only entries written exactly in this form, with alias as the sole attribute, are
    // seen.
    static const QRegularExpression entry(R"re(<file alias="([^"]+)">([^<]+)</file>)re");
    int splash = 0, clw = 0, ccw = 0;
    bool strip = false, banner = false;
    for (auto it = entry.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const QString alias = m.captured(1), path = folder + "/" + m.captured(2);
        if (!QFileInfo::exists(path)) {
            report.Fault("builtin.qrc lists the missing file " + m.captured(2));
            // A missing file is not counted either, so one lost VESK_IMG_CLW_ picture gives two
            // faults: this one and "found 7" below.
            continue;
        }
        if (alias.startsWith("splash_")) {
            CheckPicture(report, path, {300, 200});
            // The counters record files that are listed and present; a wrong size is reported by
            // CheckPicture and still counts.
            ++splash;
        } else if (alias == "version_strip.jpg") {
            CheckPicture(report, path, {300, 20});
            strip = true;
        } else if (alias == "about_banner.jpg") {
            CheckPicture(report, path, {220, 49});
            banner = true;
        } else if (alias == "portrait_placeholder.jpg") {
            CheckPicture(report, path, {64, 100});
        } else if (alias.startsWith("VESK_IMG_CLW_")) {
            CheckPicture(report, path, {140, 235});
            ++clw;
        } else if (alias.startsWith("VESK_IMG_CCW_")) {
            CheckPicture(report, path, {140, 235});
            ++ccw;
        }
    }
    if (splash < 2) report.Fault("the cross-fade needs at least two splash pictures");
    if (!strip) report.Fault("builtin.qrc lacks version_strip.jpg");
    if (!banner) report.Fault("builtin.qrc lacks about_banner.jpg");
    if (clw != 8)
        report.Fault(QString("expected 8 Classes and Levels Wizard pictures, found %1").arg(clw));
    if (ccw != 4)
        report.Fault(QString("expected 4 Character Converter Wizard pictures, found %1").arg(ccw));
}

} // namespace

bool CheckData(const QString& dataDir) {
    TReport report;
    const QDir skins(dataDir + "/Skins");
    // Each subfolder is taken for a skin. If Skins does not exist the list is empty, which yields
    // both faults below and skips the loop.
    const QStringList names = skins.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (!names.contains("Default"))
        report.Fault("there is no Default skin, which every other skin falls back to");
    if (names.size() < 2) report.Fault("the skin chooser needs at least two skins");
    for (const QString& name : names) {
        if (name.contains(' '))
            report.Fault("the skin name \"" + name +
                         "\" holds a blank, which the task pad's command line splits");
        CheckSkin(report, skins.filePath(name));
    }
    CheckBuiltin(report, dataDir + "/builtin");
    if (!QFileInfo::exists(dataDir + "/Help/Manual.html"))
        report.Fault("Help/Manual.html is missing");
    // The summary appears only when nothing was reported. The cast matches %lld whether the list's
    // size is an int, as in Qt 5, or a qsizetype, as in Qt 6.
    if (report.Clean())
        std::printf("genskins: %lld skins and the built-in pictures are complete\n",
                    static_cast<long long>(names.size()));
    return report.Clean();
}

} // namespace vesk::art
