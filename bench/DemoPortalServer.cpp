// The demo portal on its own, for benchmarks that measure the program without the portal's share:
// prints the new portal's root and serves until it is ended.
#include "DemoPortal.h"

#include <cstdio>
#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TDemoPortal demo;
    if (!demo.Start())
        return 1;
    std::printf("%s\n", qPrintable(demo.NewPortalRoot()));
    std::fflush(stdout);
    return QCoreApplication::exec();
}
