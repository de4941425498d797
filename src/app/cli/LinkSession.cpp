// The link's port options and the object read, shared by the commands that talk to an instrument.

#include "app/cli/LinkSession.hpp"

#include <csignal>

namespace velmar::cli {

namespace {

extern "C" void OnLinkInterrupt(int) {
    gLinkStop = true;
}

}  // namespace

void InstallLinkInterrupt() {
    std::signal(SIGINT, OnLinkInterrupt);
    std::signal(SIGTERM, OnLinkInterrupt);
}

}  // namespace velmar::cli
