// velmar-cli sim collector --device vantor [--pty]: the simulated collector behind a pty pair, so that the
// collector windows and commands can be tried without hardware. The first line on stdout says where it
// listens, in the form --port takes; it runs until interrupted.

#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <string>

#include "app/cli/Cli.hpp"
#include "app/cli/Commands.hpp"
#include "sim/collectors/VantorSim.hpp"

namespace velmar::cli {
namespace {

void PrintSimCollectorUsage(std::FILE* out) {
    std::fputs(
        "usage: velmar-cli sim collector --device vantor [--pty] [--sum] [--empty] [--repeat-block]\n"
        "  --pty     open a pty pair and listen on its slave (the default, and the only way)\n"
        "  --sum     ask for commands with NAK (8-bit sum packets) instead of \"C\" (CRC-16)\n"
        "  --empty   start with no routes in the collector\n"
        "  --repeat-block  answer every acknowledgement of a reply block with block 1 again, for ever\n"
        "prints {\"listen\": \"serial:/dev/pts/N\"} first; ends on SIGINT or SIGTERM\n",
        out);
}

}  // namespace

int RunSimCollectorCommand(std::span<const std::string_view> argv) {
    static constexpr std::string_view kWithValue[] = {"--device"};
    static constexpr std::string_view kFlags[] = {"--pty", "--sum", "--empty", "--repeat-block", "--help"};
    try {
        const Arguments args = SplitArguments(argv, kWithValue, kFlags);
        if (args.Has("--help")) {
            PrintSimCollectorUsage(stdout);
            return kExitOk;
        }
        if (!args.plain.empty() || args.Get("--device") != std::optional<std::string_view>("vantor")) {
            throw UsageError("expected: sim collector --device vantor [--pty]");
        }
        const auto mode =
            args.Has("--sum") ? sim::VantorSim::CheckMode::Sum8 : sim::VantorSim::CheckMode::Crc16;
        sim::VantorSim device = args.Has("--empty") ? sim::VantorSim(mode) : sim::DemoVantorSim(mode);
        device.Faults().endlessFirstBlock = args.Has("--repeat-block");
        // The server thread must not take the signals: they end the program here, in order.
        sigset_t signals;
        sigemptyset(&signals);
        sigaddset(&signals, SIGINT);
        sigaddset(&signals, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &signals, nullptr);
        sim::VantorPtyServer server(std::move(device));
        JsonWriter json;
        json.BeginObject(true);
        json.Field("listen", server.Address());
        json.EndObject();
        std::printf("%s\n", json.Text().c_str());
        std::fflush(stdout);
        int received = 0;
        sigwait(&signals, &received);
        server.Stop();
        return kExitOk;
    } catch (const UsageError& e) {
        std::fprintf(stderr, "velmar-cli sim collector: %s\n", e.what());
        PrintSimCollectorUsage(stderr);
        return kExitUsage;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velmar-cli sim collector: %s\n", e.what());
        return kExitFailure;
    }
}

}  // namespace velmar::cli
