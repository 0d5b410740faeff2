// fake-panel: a provider's Xtream panel and M3U host on 127.0.0.1, for tests and demos.
#include "commandline.h"
#include "panel.h"
#include "scenario.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pthread.h>
#include <sstream>

namespace {

// Picks the cache folder when the command line names none. A folder set at build time wins;
// otherwise the environment is tried in order, and a variable that is set but empty counts as
// unset.
std::string defaultCacheDir()
{
#ifdef FAKE_PANEL_DEFAULT_CACHE
    return FAKE_PANEL_DEFAULT_CACHE;
#else
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg)
        return std::string(xdg) + "/fake-panel";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.cache/fake-panel";
    return "/tmp/fake-panel-cache";
#endif
}

} // namespace

// Exits with 2 for a bad command line, scenario or log file, 1 when the panel can't start, and 0
// after help or a stop signal.
int main(int argc, char** argv)
{
    // Signals are taken by sigwait below; every thread started from here on inherits the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGHUP);
    // Blocked signals stay pending until sigwait takes them. Unblocked, their default action would
    // end the process before the panel is stopped.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the client has closed then fails with an error instead of killing
    // the process.
    std::signal(SIGPIPE, SIG_IGN);

    CommandLine options;
    std::string error;
    if (!CommandLine::parse(argc, argv, options, error)) {
        std::fprintf(stderr, "fake-panel: %s\n%s", error.c_str(), CommandLine::usage());
        return 2;
    }
    if (options.help) {
        std::fputs(CommandLine::usage(), stdout);
        return 0;
    }

    // Without a scenario file the defaults of Scenario apply.
    Scenario scenario;
    if (!options.scenarioFile.empty()) {
        std::ifstream in(options.scenarioFile);
        if (!in) {
            std::fprintf(stderr, "fake-panel: cannot read the scenario %s\n", options.scenarioFile.c_str());
            return 2;
        }
        std::ostringstream text;
        text << in.rdbuf();
        if (!Scenario::parse(text.str(), scenario, error)) {
            std::fprintf(stderr, "fake-panel: %s: %s\n", options.scenarioFile.c_str(), error.c_str());
            return 2;
        }
    }
    // Applied after the file is parsed, so the command line wins over it. The https option can
    // only switch HTTPS on, not off.
    if (options.seed)
        scenario.seed = *options.seed;
    if (options.https)
        scenario.https = true;

    if (!scenario.timezone.empty()) {
        // Before any thread starts: every local-time conversion of the panel follows it.
        setenv("TZ", scenario.timezone.c_str(), 1);
        // Makes the C library read the changed TZ.
        tzset();
    }

    Panel::Settings settings;
    settings.host = options.host;
    settings.port = options.port;
    settings.cacheDir = options.cacheDir.empty() ? defaultCacheDir() : options.cacheDir;
    settings.verbose = options.verbose;
    std::error_code made;
    std::filesystem::create_directories(settings.cacheDir, made);
    if (!options.logFile.empty()) {
        settings.logMirror = std::fopen(options.logFile.c_str(), "a");
        if (!settings.logMirror) {
            std::fprintf(stderr, "fake-panel: cannot write the log %s\n", options.logFile.c_str());
            return 2;
        }
    }

    int exitCode = 0;
    {
        // The enclosing block destroys the panel before the log file is closed below, so nothing
        // it does while shutting down meets a closed file.
        Panel panel(scenario, settings);
        if (!panel.start(error)) {
            std::fprintf(stderr, "fake-panel: %s\n", error.c_str());
            return 1;
        }
        std::printf("%s\n", panel.readyLine().c_str());
        // Output to a pipe is buffered in full, so without the flush a program waiting for the
        // ready line would not see it while the panel runs.
        std::fflush(stdout);

        int signal = 0;
        // The main thread sleeps here until one of the three blocked signals arrives.
        sigwait(&stopSignals, &signal);
        if (options.verbose)
            std::fprintf(stderr, "fake-panel: stopping on signal %d\n", signal);
        panel.stop();
    }
    if (settings.logMirror)
        std::fclose(settings.logMirror);
    return exitCode;
}
