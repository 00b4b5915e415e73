// A program with one endpoint on the bus, for the tests of what happens when a signal ends it:
// prints its socket file's name and waits.
#include "platform/Header_IPC.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    vesk::TIpcEndpoint endpoint;
    std::printf("%s\n", endpoint.SocketPath().toLocal8Bit().constData());
    std::fflush(stdout);
    return app.exec();
}
