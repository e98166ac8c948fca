#pragma once
// The JSON answers of the web services, read with a DOM parser. Each reader takes the whole
// body, checks every member it needs for presence and type, and fills its record only when the
// answer is sound: an answer that is not JSON, misses a member or has one of the wrong type is
// refused (false, one log line) and the record is left as it was.
#include <string>
#include <vector>

// One notice, or the exit advertisement: an image address and the address its tap opens.
struct stNoticeData {
    std::string imgurl;
    std::string linkurl;
};

// Notice list: {"count": n, "data": [{"imgurl": "...", "linkurl": "..."}, ...]}. `count` may not
// exceed the entries in "data" (the log-in waits for `count` images); entries after `count`
// are ignored.
bool ParseNoticeList(const std::string& body, std::vector<stNoticeData>& out);

// Exit advertisement: {"count": 1, "data": {"linkurl": "...", "imgurl": "..."}}; "data" is one
// object. A count of 0 is a valid answer with no advertisement: true with `hasAdvertise` false.
bool ParseAdvertise(const std::string& body, stNoticeData& out, bool& hasAdvertise);

// One big banner of the lobby; "ment" and "subment" are optional texts.
struct stBannerData {
    std::string imgurl;
    std::string linkurl;
    std::string ment;
    std::string subment;
};
struct stBannerList {
    std::vector<stBannerData> banners;
    int idx1 = 0;  // the two small banners to show, from "smallbanner"
    int idx2 = 0;
};
// Banners: {"bigbanner": {"count": n, "data": [...]}, "smallbanner": {"idx_1": i, "idx_2": j}}.
// A list given at the top level ({"count": n, "data": [...]}) is read the same way; without
// "smallbanner" both indices are 0.
bool ParseBannerList(const std::string& body, stBannerList& out);

// Forgotten-account lookup: {"result": "1", "email": "...", "pwd": "..."}; "result" is a text.
// Any other result means no account: `found` false, and "email"/"pwd" are not required.
struct stForgottenAccount {
    bool found = false;
    std::string email;
    std::string pwd;
};
bool ParseForgottenAccount(const std::string& body, stForgottenAccount& out);

// The yes/no switches answer with text: on when its first byte is 'Y'.
bool IsSwitchOn(const std::string& body);
