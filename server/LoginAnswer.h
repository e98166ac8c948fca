#pragma once
// The 92-byte record that answers a log-in (20001) and a registration (2060) alike.
#include <optional>

#include "app/UserRecord.h"
#include "server/AccountStore.h"

namespace devserver {

// Result 1 with the account's values and its nickname in EUC-KR; nullopt when the nickname has
// no EUC-KR form.
std::optional<_tagRetRegistUser> LoginAnswerFor(const Account& account);

}  // namespace devserver
