#include "app/shell/Contact.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>

#include "app/PlatformBridge.h"
#include "app/shell/Utf16Text.h"
#include "engine/base/Log.h"
#include "engine/storage/Settings.h"

std::vector<CContact> CContact::m_vecContact;

namespace {

// A name that fits the field whole (31 bytes and its zero) is kept; a longer one is cut to
// 30 bytes, back to the last whole character.
constexpr size_t kLongestWholeName = CContact::NAME_SIZE - 1;
constexpr size_t kCutName = CContact::NAME_SIZE - 2;

void CopyField(std::string_view text, char* field, size_t bytes) {
    std::memcpy(field, text.data(), bytes);
    field[bytes] = '\0';
}

}  // namespace

void CContact::LoadContact() { GetPlatformBridge().getContacts(); }

bool CContact::AddContact(std::string_view number, std::string_view name, int currentMonth) {
    if (number.substr(0, 3) != "010") return false;
    CContact contact;
    CopyField(number, contact.m_szPhone, Utf8WholePrefix(number, PHONE_SIZE - 1));
    const size_t nameBytes = name.size() <= kLongestWholeName ? name.size() : Utf8WholePrefix(name, kCutName);
    CopyField(name, contact.m_szName, nameBytes);
    contact.m_bInvitedThisMonth = mp::Settings::instance().getInt(contact.m_szPhone, 0) == currentMonth;
    m_vecContact.push_back(contact);
    return true;
}

void CContact::CompleteContacts() {
    mp::Settings::instance().flush();
    std::stable_sort(m_vecContact.begin(), m_vecContact.end(),
                     [](const CContact& a, const CContact& b) { return std::strcmp(a.m_szName, b.m_szName) < 0; });
    // Only the count: names and numbers are the player's contacts.
    mp::log("phone book read: %zu mobile numbers", m_vecContact.size());
}

int CurrentLocalMonth() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_mon + 1;
}
