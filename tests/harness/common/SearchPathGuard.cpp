/*
 * Copies the search paths on construction and sets that whole copy again on destruction.
 */
#include "tests/harness/common/SearchPathGuard.h"

#include "engine/resources/FileUtils.h"

namespace mp::test {

SearchPathGuard::SearchPathGuard() : saved_(FileUtils::instance().searchPaths()) {}
SearchPathGuard::~SearchPathGuard() { FileUtils::instance().setSearchPaths(saved_); }

}  // namespace mp::test
