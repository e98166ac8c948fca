#pragma once
// The phone book's mobile numbers, read from the phone's shell once a run (start-up asks for
// it) and shown by the friend page, which invites a contact by SMS at most once a month.
//
// Whether a number was invited in the current month is kept in the phone's settings under
// the number itself (the month 1..12). Names and numbers are the player's contacts: they are
// never written to the log.
#include <string_view>
#include <vector>

class CContact {
public:
    static constexpr size_t PHONE_SIZE = 16;
    static constexpr size_t NAME_SIZE = 32;

    bool m_bInvitedThisMonth = false;  // an SMS invitation went to this number this month
    char m_szPhone[PHONE_SIZE] = {};   // as the phone book gives it, at most 15 characters
    char m_szName[NAME_SIZE] = {};     // UTF-8; a longer name is cut to 30 bytes, whole characters

    // The list, in the order of the last sort (by name, byte order); a second reading of the
    // phone book appends to it.
    static std::vector<CContact> m_vecContact;

    // Asks the shell for the phone book ("getContacts"); each entry and the end come back
    // through the phone-book entry points (AddContact, CompleteContacts).
    static void LoadContact();

    // One phone-book entry (main thread). Only numbers beginning with "010" are kept. False
    // when the entry was not kept.
    static bool AddContact(std::string_view number, std::string_view name, int currentMonth);
    // The end of the phone book (main thread): the settings are flushed and the list sorted
    // by name in byte order, keeping the order of equal names.
    static void CompleteContacts();
};

// The local calendar month now, 1..12.
int CurrentLocalMonth();
