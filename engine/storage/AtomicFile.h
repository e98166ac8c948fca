#pragma once
// Whole-file writes that a crash cannot half-finish: the bytes go to "<path>.tmp", are
// synced, then renamed over the file, and the folder is synced so the rename itself is on
// disk. Readers see either the old file or the new one, never a mix.
#include <sys/types.h>

#include <optional>
#include <string>

namespace mp {

// `mode` applies to the new file (0600 keeps it private to the user). Creates the folder
// when missing. On failure the previous file is untouched and `error` says why.
bool writeFileAtomically(const std::string& path, const std::string& bytes, mode_t mode = 0600,
                         std::string* error = nullptr);

// The whole file, or nullopt when it cannot be opened or read.
std::optional<std::string> readWholeFile(const std::string& path);

// Moves a damaged file out of the way as "<path>.<suffix>" (then ".<suffix>.1" up to ".9" when
// taken), so that later writes never destroy what it held. Returns the new name, or "".
std::string keepAside(const std::string& path, const std::string& suffix);

std::string tempPathFor(const std::string& path);

}  // namespace mp
