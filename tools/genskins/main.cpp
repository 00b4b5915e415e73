// genskins: draws the skins and the built-in pictures that ship with Vesk.
//
//   genskins DATA_DIR [--debug DIR]   writes DATA_DIR/Skins/<skin>/, DATA_DIR/builtin/ and
//                                     DATA_DIR/Portraits/ (from DATA_DIR/Lists.vesk.xml);
//                                     with --debug, also the page frames with the control
//                                     rectangles overlaid, for checking caption placement
//   genskins --check DATA_DIR         verifies what ships: every picture present, decodable
//                                     and at its size; exits non-zero and names each fault
#include "Builtin.h"
#include "Check.h"
#include "Icons.h"
#include "Portraits.h"
#include "Skins.h"

#include <QGuiApplication>

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    // Painting text needs a GUI application; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        if (args.size() == 3 && args[1] == "--check") return vesk::art::CheckData(args[2]) ? 0 : 1;
        if (args.size() == 3 && args[1] == "--icons") {
            vesk::art::WriteIcons(args[2] + "/Icons");
            return 0;
        }
        if (args.size() == 2 || (args.size() == 4 && args[2] == "--debug")) {
            const QString data = args[1];
            const QString debug = args.size() == 4 ? args[3] : QString();
            const QString skins = data + "/Skins/", manual = data + "/Help/Pictures";
            vesk::art::WriteSkin(vesk::art::DefaultStyle(), skins + "Default", debug, manual, 0);
            vesk::art::WriteSkin(vesk::art::IronholdStyle(), skins + "Ironhold", debug, manual, 3);
            vesk::art::WriteBuiltin(data + "/builtin", debug);
            vesk::art::WritePortraits(data, debug);
            vesk::art::WriteIcons(data + "/Icons");
            return 0;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "genskins: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: genskins DATA_DIR [--debug DIR] | genskins --check DATA_DIR | "
                         "genskins --icons DATA_DIR\n");
    return 2;
}
