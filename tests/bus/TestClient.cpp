// A client that takes objects from the drawing host and then stays, holding
// them, until it is killed: the bus tests' client that leaves without
// releasing anything. With the argument "bus" it talks over the session bus. Prints "HOLDING" once
// it holds the application and its document.
#include <sys/prctl.h>

#include <QCoreApplication>
#include <csignal>
#include <cstdio>

#include "automation/HostInterfaces.h"
#include "bus/client/BusClassFactory.h"

int main(int argc, char** argv) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    QCoreApplication app(argc, argv);
    tintwick::BusClassFactory factory;
    // "bus": over the session bus, also where a direct connection is offered.
    factory.setDirectAllowed(app.arguments().value(1) != QLatin1String("bus"));
    tintwick::HostResult<tintwick::ObjectRef> application =
        factory.createInstance(tintwick::kApplicationClass, tintwick::kApplicationInterface);
    if (!application) {
        return 2;
    }
    auto typed = std::dynamic_pointer_cast<tintwick::ApplicationInterface>(application.value());
    tintwick::HostResult<tintwick::ObjectRef> document = typed->CurrentDocument();
    if (!document) {
        return 2;
    }
    std::fputs("HOLDING\n", stdout);
    std::fflush(stdout);
    return app.exec();
}
