#pragma once
// libcurl's process-wide initialisation, done once before the first transfer and undone once at
// exit, after the HTTP client's worker has stopped. Everything in the program that calls libcurl
// goes through here first.

namespace mp {

// Returns false when libcurl could not initialise (no transfer may be started then).
bool ensureCurlGlobalInit();

}  // namespace mp
