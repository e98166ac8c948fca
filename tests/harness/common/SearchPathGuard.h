#pragma once
// Puts the engine's asset search path back as it was when the guard ends, also when a test
// stops early on a failed ASSERT.
#include <string>
#include <vector>

namespace mp::test {

class SearchPathGuard {
public:
    SearchPathGuard();
    ~SearchPathGuard();
    SearchPathGuard(const SearchPathGuard&) = delete;
    SearchPathGuard& operator=(const SearchPathGuard&) = delete;

private:
    std::vector<std::string> saved_;
};

}  // namespace mp::test
