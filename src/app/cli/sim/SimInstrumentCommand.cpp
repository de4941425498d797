// velmar-cli sim instrument: the simulated instrument with its demo memory, on loopback TCP or a pty, so
// that every link window and command can be tried without hardware. The first line on stdout says where it
// listens, in the form --port takes; it runs until interrupted.

#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <string>

#include "app/cli/Cli.hpp"
#include "app/cli/Commands.hpp"
#include "sim/instrument/SimDrivers.hpp"

namespace velmar::cli {
namespace {

// Writes to stdout for --help, where the exit is OK, and to stderr after a usage error, below the
// error's message.
void PrintSimUsage(std::FILE* out) {
    std::fputs(
        "usage: velmar-cli sim instrument [--tcp PORT | --pty] [--protocol V] [--hang-up-at-block K]\n"
        "                                 [--device-type T] [--demo classic|pump]\n"
        "                                 [--announce-blocks N] [--read-payload P]\n"
        "  --tcp PORT          listen on 127.0.0.1:PORT (0, the default: a free port)\n"
        "  --pty               open a pty pair and listen on its slave\n"
        "  --protocol V        the protocol version x100 to announce (106..202, default 201)\n"
        "  --hang-up-at-block K  drop the connection when block K of an object is asked for\n"
        "  --announce-blocks N object reads announce N blocks whatever the object holds (a damaged header)\n"
        "  --read-payload P    payload bytes per block of object reads (1..65528, default 1024)\n"
        "  --device-type T     the instrument's device type (70, the default; 10, 50, 60, 120, 20, 140, 12,\n"
        "                      71, 11, 51, 61): its objects are laid out as that family's\n"
        "  --demo classic|pump what its memory holds: classic (two machines, signals, spectra, a route; "
        "device\n"
        "                      type 70 only, its default) or pump (a pump's spectra, signals with bearing\n"
        "                      impacts, a tachometer marker and a coast-down where the family has one)\n"
        "prints {\"listen\": \"tcp:127.0.0.1:PORT\"} or {\"listen\": \"serial:/dev/pts/N\"} first; ends on\n"
        "SIGINT or SIGTERM\n",
        out);
}

}  // namespace

// When the first word is "collector", the rest goes to the collector command before any parsing,
// so the collector's options are never checked against the lists below. Otherwise it parses and
// checks the options, builds the instrument with its faults, starts a server and prints its
// address, then blocks until SIGINT or SIGTERM and stops the server.
int RunSimCommand(std::span<const std::string_view> argv) {
    if (!argv.empty() && argv[0] == "collector") {
        return RunSimCollectorCommand(argv.subspan(1));
    }
    static constexpr std::string_view kWithValue[] = {"--tcp",         "--protocol", "--hang-up-at-block",
                                                      "--device-type", "--demo",     "--announce-blocks",
                                                      "--read-payload"};
    static constexpr std::string_view kFlags[] = {"--pty", "--help"};
    try {
        const Arguments args = SplitArguments(argv, kWithValue, kFlags);
        if (args.Has("--help")) {
            PrintSimUsage(stdout);
            return kExitOk;
        }
        // Exactly one plain word, "instrument", is accepted, and --tcp and --pty exclude each
        // other; with neither given the server listens on TCP.
        if (args.plain.size() != 1 || args.plain[0] != "instrument" ||
            (args.Has("--tcp") && args.Has("--pty"))) {
            throw UsageError("expected: sim instrument [--tcp PORT | --pty]");
        }
        // An absent --protocol uses the text "201", which goes through the same parsing and range
        // check as a given value.
        const auto protocol = static_cast<std::uint32_t>(
            ParseCount("--protocol", args.Get("--protocol").value_or("201"), 1, 9999));
        // A type can parse within 0..65535 and still be refused below when HasPumpDemo has no demo
        // for it.
        const int deviceType =
            static_cast<int>(ParseCount("--device-type", args.Get("--device-type").value_or("70"), 0, 65535));
        if (!sim::HasPumpDemo(deviceType)) {
            throw UsageError("--device-type: no simulated instrument of type " + std::to_string(deviceType));
        }
        // The classic memory is laid out as the Ordyn 8's only; other types hold the pump.
        const std::string_view demo = args.Get("--demo").value_or(deviceType == 70 ? "classic" : "pump");
        if (demo != "classic" && demo != "pump") {
            throw UsageError("--demo: expected classic or pump, not " + std::string(demo));
        }
        if (demo == "classic" && deviceType != 70) {
            throw UsageError("--demo classic: laid out for device type 70 only");
        }
        // The identity carries the protocol and the device type. The pump store is built for the
        // device type, so its layout follows that type's family.
        sim::InstrumentSim sim(sim::DemoIdentity(protocol, static_cast<std::uint32_t>(deviceType)),
                               demo == "classic" ? sim::DemoStore() : sim::PumpDemoStore(deviceType));
        // Faults are set on the simulator before it is moved into a server. Each is set only when
        // its option is given, so the simulator's own defaults stay otherwise.
        if (const auto k = args.Get("--hang-up-at-block")) {
            sim.Faults().hangUpAtObjectBlock =
                static_cast<int>(ParseCount("--hang-up-at-block", *k, 1, 65535));
        }
        if (const auto n = args.Get("--announce-blocks")) {
            // The range 1..65535 fits std::uint16_t, so the cast never wraps.
            sim.Faults().announcedBlocks =
                static_cast<std::uint16_t>(ParseCount("--announce-blocks", *n, 1, 65535));
        }
        if (const auto p = args.Get("--read-payload")) {
            // The range 1..65528 fits std::uint16_t, so the cast never wraps.
            sim.Faults().readPayload = static_cast<std::uint16_t>(ParseCount("--read-payload", *p, 1, 65528));
        }
        // The server thread must not take the signals: they end the program here, in order.
        sigset_t signals;
        sigemptyset(&signals);
        sigaddset(&signals, SIGINT);
        sigaddset(&signals, SIGTERM);
        // The mask is set before the server is started because a new thread inherits its creator's
        // signal mask; blocked here, the signals stay pending until sigwait takes them.
        pthread_sigmask(SIG_BLOCK, &signals, nullptr);
        std::unique_ptr<sim::SimServer> server;
        if (args.Has("--pty")) {
            server = sim::StartPtyServer(std::move(sim));
        } else {
            // The port is parsed only on the TCP path; 0 is the default.
            const int port = static_cast<int>(ParseCount("--tcp", args.Get("--tcp").value_or("0"), 0, 65535));
            server = sim::StartTcpServer(std::move(sim), port);
        }
        JsonWriter json;
        json.BeginObject(true);
        json.Field("listen", server->Address());
        json.EndObject();
        std::printf("%s\n", json.Text().c_str());
        // The flush makes the address line reach a reader through a pipe at once, since stdout is
        // fully buffered when it is not a terminal.
        std::fflush(stdout);
        int received = 0;
        // This blocks until one of the two signals arrives. The signal's number lands in received
        // and is not used further.
        sigwait(&signals, &received);
        // The server is stopped before the function returns.
        server->Stop();
        return kExitOk;
    } catch (const UsageError& e) {
        std::fprintf(stderr, "velmar-cli sim: %s\n", e.what());
        PrintSimUsage(stderr);
        // Other exceptions, including failures to start a server, print only their message and
        // return kExitFailure.
        return kExitUsage;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velmar-cli sim: %s\n", e.what());
        return kExitFailure;
    }
}

}  // namespace velmar::cli
