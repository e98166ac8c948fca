// moonpine-server: the local development server (game, social and web services on loopback).
//
//   moonpine-server [--db FILE] [--host HOST] [--game-port N] [--social-port N] [--http-port N]
//                   [--demo-password PASSWORD] [--demo-phone NUMBER] [--web-base URL]
//                   [--lowhigh-deals FILE] [--strict-login]
//   moonpine-server [--db FILE] --add-account EMAIL PASSWORD NICKNAME [--phone NUMBER]
//   moonpine-server [--db FILE] --offerwall-credit EMAIL POINTS
//   moonpine-server [--db FILE] --grant EMAIL tickets|gold|money|hearts|points AMOUNT
//   moonpine-server [--db FILE] --give-emoticon EMAIL SET DAYS
//
// Runs until SIGINT or SIGTERM, then stops accepting, ends every connection and exits.
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/DevServer.h"
#include "server/EconomyService.h"
#include "server/ItemService.h"
#include "server/LowHighDealer.h"
#include "server/OfferWall.h"
#include "server/PasswordHash.h"
#include "server/WebServices.h"

namespace {

// The caller picks the stream: stdout when help was asked for, stderr after a bad option.
void PrintUsage(FILE* out) {
    std::fprintf(out,
                 "usage: moonpine-server [--db FILE] [--host HOST] [--game-port N] [--social-port N]\n"
                 "                       [--http-port N] [--demo-password PASSWORD] [--demo-phone NUMBER]\n"
                 "                       [--web-base URL] [--lowhigh-deals FILE] [--strict-login]\n"
                 "       moonpine-server [--db FILE] --add-account EMAIL PASSWORD NICKNAME [--phone NUMBER]\n"
                 "       moonpine-server [--db FILE] --offerwall-credit EMAIL POINTS\n"
                 "       moonpine-server [--db FILE] --grant EMAIL tickets|gold|money|hearts|points AMOUNT\n"
                 "       moonpine-server [--db FILE] --give-emoticon EMAIL SET DAYS\n"
                 "defaults: --db moonpine-server.db --host 127.0.0.1 --game-port 18132 --social-port 19131\n"
                 "          --http-port 8088 (port 0 picks a free port)\n"
                 "--lowhigh-deals FILE: fixed high-low deals for trying games by hand, one a line\n"
                 "                      (48 card ids 0..47, each once), used in turn\n");
}

// Leaves the port untouched on failure. Zero is valid and asks for a free port.
bool ParsePort(const char* text, int& port) {
    char* end = nullptr;
    // strtol sets errno only when the value is out of range and never clears it, so an old error
    // would otherwise make a good number fail.
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    // An end pointer still at the start means no digits were read, as with empty text; one that
    // stops before the terminator means trailing characters, as in "80x". The range is checked
    // while the value is still a long, before it is narrowed to int.
    if (errno != 0 || end == text || *end != '\0' || value < 0 || value > 65535) return false;
    port = static_cast<int>(value);
    return true;
}

// Adds one account directly to the database and returns the exit code of the process: 2 for a
// malformed phone number, 1 for any other failure, 0 on success. The fields must hold e-mail,
// password and nickname in that order, which the option loop ensures. Hashing is initialised
// first, and the phone number is checked before the database is opened, so a typing mistake leaves
// the file alone.
int AddAccount(const devserver::ServerSettings& settings, const std::vector<std::string>& fields,
               const std::string& phoneText) {
    if (!devserver::InitPasswordHashing()) {
        std::fprintf(stderr, "moonpine-server: libsodium cannot be initialised\n");
        return 1;
    }
    // The final 0 stands for no phone number. It cannot clash with a given one, since
    // ParsePhoneNumber refuses zero.
    devserver::NewAccount account{fields[0], fields[1], fields[2], 0};
    if (!phoneText.empty() && !devserver::ParsePhoneNumber(phoneText, account.phone)) {
        std::fprintf(stderr, "moonpine-server: the phone number must be digits only, for example 01012345678\n");
        return 2;
    }
    devserver::AccountStore store;
    std::string error;
    if (!store.open(settings.databasePath, error)) {
        std::fprintf(stderr, "moonpine-server: %s\n", error.c_str());
        return 1;
    }
    int64_t userId = 0;
    const devserver::AddAccountResult result = store.addAccount(account, &userId);
    if (result != devserver::AddAccountResult::Added) {
        std::fprintf(stderr, "moonpine-server: account not added: %s\n", devserver::Describe(result));
        return 1;
    }
    std::printf("account %s added as user %lld in %s\n", account.email.c_str(), static_cast<long long>(userId),
                settings.databasePath.c_str());
    return 0;
}

}  // namespace

// Reads all options first, then either runs one command on the database and exits or starts the
// server. Because nothing acts on the database inside the loop, "--db FILE" may stand before or
// after the command it applies to. An option given twice keeps its last value. The exit code is 2
// for a usage error found here and 1 when the server cannot start.
int main(int argc, char** argv) {
    devserver::ServerSettings settings;
    std::vector<std::string> addFields;
    std::string phoneText;
    bool adding = false;
    std::vector<std::string> creditFields;    // --offerwall-credit EMAIL POINTS
    std::vector<std::string> grantFields;     // --grant EMAIL WHAT AMOUNT
    std::vector<std::string> emoticonFields;  // --give-emoticon EMAIL SET DAYS
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value but stands last fails its branch and ends up in the final
        // else, reported as incomplete. The value itself is not inspected, so in "--db --host" the
        // second word is taken as the file name.
        const bool hasValue = i + 1 < argc;
        // Picks the setting that a port option writes to, so the three share one branch below; it
        // is null for every other argument.
        int* port = arg == "--game-port"     ? &settings.gamePort
                    : arg == "--social-port" ? &settings.socialPort
                    : arg == "--http-port"   ? &settings.httpPort
                                             : nullptr;
        // Acts at once, so options after it are not looked at, while an error in an earlier one is
        // reported first.
        if (arg == "--help" || arg == "-h") {
            PrintUsage(stdout);
            return 0;
        } else if (port && hasValue) {
            // The increment consumes the value, so the loop does not see it as an option of its
            // own. The other branches do the same.
            if (!ParsePort(argv[++i], *port)) {
                std::fprintf(stderr, "moonpine-server: %s needs a port from 0 to 65535\n", arg.c_str());
                return 2;
            }
        } else if (arg == "--strict-login") {
            settings.strictLogin = true;
        } else if (arg == "--db" && hasValue) {
            settings.databasePath = argv[++i];
        } else if (arg == "--host" && hasValue) {
            settings.host = argv[++i];
        } else if (arg == "--demo-password" && hasValue) {
            settings.demoPassword = argv[++i];
        } else if (arg == "--demo-phone" && hasValue) {
            if (!devserver::ParsePhoneNumber(argv[++i], settings.demoPhone)) {
                std::fprintf(stderr,
                             "moonpine-server: the phone number must be digits only, for example 01012345678\n");
                return 2;
            }
        } else if (arg == "--web-base" && hasValue) {
            settings.webBaseAddress = argv[++i];
        } else if (arg == "--lowhigh-deals" && hasValue) {
            std::string error;
            // The file is read during parsing, so a bad one ends the program before a server or
            // database is touched.
            std::optional<std::vector<devserver::LowHighDeal>> deals = devserver::LoadLowHighDeals(argv[++i], error);
            if (!deals) {
                std::fprintf(stderr, "moonpine-server: --lowhigh-deals %s\n", error.c_str());
                return 2;
            }
            settings.lowHighDealer = std::make_shared<devserver::ScriptedDealer>(std::move(*deals));
        } else if (arg == "--phone" && hasValue) {
            phoneText = argv[++i];
        } else if (arg == "--give-emoticon" && i + 3 < argc) {
            // The three values stay as text and are interpreted by the command itself. A filled
            // vector also serves as the sign that the command was given. The bound i + 3 < argc
            // makes sure all three exist: with the option at index 1, argc must be at least 5.
            emoticonFields = {argv[i + 1], argv[i + 2], argv[i + 3]};
            i += 3;
        } else if (arg == "--grant" && i + 3 < argc) {
            grantFields = {argv[i + 1], argv[i + 2], argv[i + 3]};
            i += 3;
        } else if (arg == "--offerwall-credit" && i + 2 < argc) {
            creditFields = {argv[i + 1], argv[i + 2]};
            i += 2;
        } else if (arg == "--add-account" && i + 3 < argc) {
            adding = true;
            addFields = {argv[i + 1], argv[i + 2], argv[i + 3]};
            i += 3;
        } else {
            std::fprintf(stderr, "moonpine-server: unknown or incomplete option %s\n", arg.c_str());
            PrintUsage(stderr);
            return 2;
        }
    }
    // At most one command runs. If several were given, adding an account comes first, then the
    // emoticon, the grant and the offer wall credit, and the rest are ignored.
    if (adding) return AddAccount(settings, addFields, phoneText);
    if (!emoticonFields.empty())
        return devserver::RunGiveEmoticonCommand(settings.databasePath, emoticonFields[0], emoticonFields[1],
                                                 emoticonFields[2]);
    if (!grantFields.empty())
        return devserver::RunGrantCommand(settings.databasePath, grantFields[0], grantFields[1], grantFields[2]);
    if (!creditFields.empty())
        return devserver::RunOfferWallCreditCommand(settings.databasePath, creditFields[0], creditFields[1]);
    // Reached only when no command was given, so a phone number here would have no effect; it is
    // refused rather than silently dropped.
    if (!phoneText.empty()) {
        std::fprintf(stderr, "moonpine-server: --phone goes with --add-account\n");
        return 2;
    }

    // Every thread the server starts inherits this mask, so the signals reach sigwait below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Has to come before the server object, as threads take over the mask that is in force when
    // they are created. Without the block, the default action of these signals would end the
    // process before server.stop() could run. A signal that arrives during the start stays pending
    // and is picked up by sigwait.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    devserver::DevServer server(settings);
    std::string error;
    if (!server.start(error)) {
        std::fprintf(stderr, "moonpine-server: %s\n", error.c_str());
        return 1;
    }
    // Asked for after the start because a configured port of 0 is replaced by a free one; the line
    // printed below shows the ports in use, not those requested.
    const devserver::ServerPorts ports = server.ports();
    std::printf("moonpine-server: game %s:%d, social %s:%d, web http://%s:%d (database %s)\n", settings.host.c_str(),
                ports.game, settings.host.c_str(), ports.social, settings.host.c_str(), ports.http,
                settings.databasePath.c_str());
    const devserver::DemoAccountStatus& demo = server.demoAccount();
    // The password is printed only while it is still the demo one. When the account has another
    // password only its e-mail is shown, and when there is no demo account nothing is printed.
    if (demo.exists && demo.passwordIsDemo)
        std::printf("demo account: e-mail %s, password %s%s\n", settings.demoEmail.c_str(),
                    settings.demoPassword.c_str(), demo.createdNow ? " (created now)" : "");
    else if (demo.exists)
        std::printf("demo account: e-mail %s (its password was changed since it was created)\n",
                    settings.demoEmail.c_str());
    // Output to a pipe or file is buffered in full, and the next step may wait for hours; without
    // the flush, a script waiting for the port line would not see it.
    std::fflush(stdout);

    int received = 0;
    // The main thread sleeps here for the whole life of the server. sigwait removes the pending
    // signal and reports which one it was, so the code after it runs as ordinary code, free of the
    // limits of a signal handler.
    sigwait(&stopSignals, &received);
    std::printf("moonpine-server: %s received, stopping\n", received == SIGINT ? "SIGINT" : "SIGTERM");
    server.stop();
    return 0;
}
