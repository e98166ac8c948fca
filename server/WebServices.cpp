/*
 * Routes GET requests of the development server to handlers that answer with JSON, plain text,
 * HTML or PNG bytes. handle() is the entry point: it compares exact paths first, then two picture
 * prefixes, and falls back to 404. The JSON handlers read the account store and write their answer
 * through a rapidjson writer, while the picture handlers return bytes that the constructor encoded
 * once or, for profile photos, a file from the photo folder. The forgotten-account lookup is the
 * one handler that consults the recovery object, which both limits lookups and issues temporary
 * passwords. The two parsers turn text from outside into integers and reject whatever would not
 * fit.
 */
#include "server/WebServices.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/base/Log.h"
#include "engine/resources/Image.h"
#include "net/http/WebServices.h"
#include "server/PasswordHash.h"

namespace devserver {

namespace {

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// Copies the finished document with its explicit length, so the response no longer depends on the
// buffer once the handler returns. The status stays at the default of HttpResponse.
HttpResponse Json(const rapidjson::StringBuffer& buffer) {
    HttpResponse response;
    response.contentType = "application/json; charset=utf-8";
    response.body.assign(buffer.GetString(), buffer.GetSize());
    return response;
}

HttpResponse Text(const std::string& text, const char* type = "text/plain; charset=utf-8") {
    HttpResponse response;
    response.contentType = type;
    response.body = text;
    return response;
}

HttpResponse Png(const std::string& bytes) {
    HttpResponse response;
    response.contentType = "image/png";
    response.body = bytes;
    return response;
}

// Also the starting point for the 405 answer in handle(), which overwrites the status and keeps
// this body.
HttpResponse NotFound() {
    HttpResponse response;
    response.status = 404;
    response.body = "Not Found";
    return response;
}

// Passes the length along, so text with an embedded zero byte is written whole and escaped instead
// of being cut short.
void String(JsonWriter& writer, const std::string& text) {
    writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

// The picture of a player without a photo: the client's own stand-in, a grey figure (head and
// shoulders) on a light ground inside a darker border, so that a player sees one default look
// whether the client or the server supplies it.
std::string DefaultPhoto(int side) {
    const uint8_t ground[3] = {200, 205, 215}, figure[3] = {140, 148, 165}, border[3] = {110, 115, 130};
    mp::Image image;
    image.width = side;
    image.height = side;
    image.rgba.resize(static_cast<size_t>(side) * static_cast<size_t>(side) * 4);
    // All measures are shares of the side. At 128 the border is 3.2 wide, and because pixels are
    // tested at their centres (0.5, 1.5, 2.5) that gives three pixels on each edge.
    const float s = static_cast<float>(side);
    const float borderWidth = std::max(2.0f, s / 40);
    const auto inCircle = [](float x, float y, float cx, float cy, float r) {
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
    };
    for (int row = 0; row < side; ++row) {
        for (int column = 0; column < side; ++column) {
            const float x = static_cast<float>(column) + 0.5f, y = static_cast<float>(row) + 0.5f;
            const bool edge = x < borderWidth || y < borderWidth || x > s - borderWidth || y > s - borderWidth;
            // The head is a circle of radius 0.2 centred at 0.4 of the height, and the shoulders
            // are a circle of radius 0.42 centred just below the picture. Both reach 0.6 of the
            // height (0.4 + 0.2 and 1.02 - 0.42), so they meet there without a gap. The part of
            // the shoulders beyond the last row is never drawn.
            const bool body = inCircle(x, y, s / 2, s * 0.4f, s * 0.2f) || inCircle(x, y, s / 2, s * 1.02f, s * 0.42f);
            // The border wins over the figure, so the shoulders do not paint over the bottom edge.
            const uint8_t* colour = edge ? border : body ? figure : ground;
            uint8_t* p = image.rgba.data() +
                         (static_cast<size_t>(row) * static_cast<size_t>(side) + static_cast<size_t>(column)) * 4;
            std::copy(colour, colour + 3, p);
            p[3] = 255;
        }
    }
    const std::vector<uint8_t> png = mp::encodePng(image);
    return std::string(png.begin(), png.end());
}

// A vertical two-colour gradient, so the picture is visibly there and not a flat block.
std::string Gradient(int width, int height, const uint8_t top[3], const uint8_t bottom[3]) {
    mp::Image image;
    image.width = width;
    image.height = height;
    image.rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p =
                image.rgba.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
            // The sum is done in int, so a channel that gets darker works too. With red going from
            // 30 to 10 over 1024 rows, row 0 gives 30, row 512 gives 20 and row 1023 gives exactly
            // 10. Dividing by height - 1 is what makes the last row reach the bottom colour; a
            // single-row picture divides by 1 instead of 0.
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<uint8_t>(top[c] + (bottom[c] - top[c]) * y / (height > 1 ? height - 1 : 1));
            p[3] = 255;
        }
    }
    const std::vector<uint8_t> png = mp::encodePng(image);
    return std::string(png.begin(), png.end());
}

// Accepts ASCII digits only and refuses empty text. Both parsers below rely on this before
// std::stoll, which would throw on text without digits and would accept a sign or leading spaces.
bool AllDigits(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

// Both outputs are written only on success. Leading zeros in the user part are accepted.
bool ParseProfilePhotoName(const std::string& name, int64_t& userId, int& slot) {
    // p_<digits>_<1..3>.png
    if (name.size() < 9 || name.compare(0, 2, "p_") != 0 || name.compare(name.size() - 4, 4, ".png") != 0) return false;
    // Drops the two characters of "p_" and the four of ".png": "p_12_3.png" has 10 characters, so
    // 4 are kept, "12_3". The minimum size of 9 is that of "p_1_1.png".
    const std::string middle = name.substr(2, name.size() - 6);
    const size_t underscore = middle.rfind('_');
    if (underscore == std::string::npos) return false;
    const std::string user = middle.substr(0, underscore);
    const std::string n = middle.substr(underscore + 1);
    // Eighteen digits always fit in an int64_t, so the conversion below cannot overflow and throw.
    if (!AllDigits(user) || user.size() > 18 || n.size() != 1 || n[0] < '1' || n[0] > '3') return false;
    userId = std::stoll(user);
    slot = n[0] - '0';
    return true;
}

// The leading zero is lost in the integer: "01012345678" becomes 1012345678, so numbers are
// compared in that form. Fifteen digits fit easily in an int64_t. A text of zeros only is refused,
// which leaves 0 free to mean "no phone"; in that case the output has still been set to 0.
bool ParsePhoneNumber(const std::string& text, int64_t& phone) {
    if (!AllDigits(text) || text.size() > 15) return false;
    phone = std::stoll(text);
    return phone != 0;
}

// Draws and encodes the three fixed pictures up front, so a request for one only copies bytes. The
// account store and the recovery object are held by reference and must outlive this object.
WebServices::WebServices(AccountStore& accounts, AccountRecovery& recovery, WebSettings settings)
    : m_accounts(accounts), m_recovery(recovery), m_settings(std::move(settings)) {
    const uint8_t adTop[3] = {30, 90, 60}, adBottom[3] = {10, 30, 20};
    const uint8_t noticeTop[3] = {250, 230, 170}, noticeBottom[3] = {220, 170, 90};
    m_strDefaultPhoto = DefaultPhoto(128);
    m_strAdImage = Gradient(576, 1024, adTop, adBottom);
    m_strNoticeImage = Gradient(480, 640, noticeTop, noticeBottom);
}

// The query is not part of the comparison here; only checkPassword() looks at it.
HttpResponse WebServices::handle(const HttpRequest& request) {
    if (request.method != "GET") {
        HttpResponse response = NotFound();
        // A POST to any path gets 404, while other methods such as HEAD or PUT get 405.
        if (request.method != "POST") response.status = 405;
        return response;
    }
    const std::string& path = request.path;
    if (path == WEB_PATH_NOTICE_LIST) return noticeList();
    if (path == WEB_PATH_ADVERTISE) return advertisement();
    if (path == WEB_PATH_BANNER) return banners();
    // The two switches are read from the store on each request and sent as bare text, not JSON.
    if (path == CMS_PATH_ROULETTE_SWITCH) return Text(m_accounts.switchValue("RouletteTime"));
    if (path == CMS_PATH_INVITE_SWITCH) return Text(m_accounts.switchValue("InviteMatch"));
    if (path == CMS_PATH_CHECK_PWD) return checkPassword(request);
    if (path == WEB_PATH_TERMS)
        return Text(
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>이용약관</title></head>"
            "<body><h1>이용약관</h1><p>개발 서버의 이용약관입니다.</p></body></html>",
            "text/html; charset=utf-8");
    const std::string profilePrefix = IMAGE_PATH_PROFILE;
    // This prefix is tested before the general "/images/" one, so a path that matches both is
    // treated as a profile photo. The handler receives only what follows the prefix.
    if (path.compare(0, profilePrefix.size(), profilePrefix) == 0)
        return profilePhoto(path.substr(profilePrefix.size()));
    // The 8 is the length of "/images/"; "/images/ad.png" is passed on as "ad.png".
    if (path.compare(0, 8, "/images/") == 0) return serverImage(path.substr(8));
    return NotFound();
}

std::string WebServices::absolute(const std::string& address) const {
    if (address.empty() || address[0] != '/') return address;
    return m_settings.baseAddress + address;
}

// The count is taken from the same vector that fills the array, so the two agree; with no notices
// the answer is 0 and an empty array. Only the picture address is made absolute, and the link goes
// out as stored.
HttpResponse WebServices::noticeList() {
    const std::vector<WebLink> notices = m_accounts.notices();
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writer.Key("count");
    writer.Int(static_cast<int>(notices.size()));
    writer.Key("data");
    writer.StartArray();
    for (const WebLink& notice : notices) {
        writer.StartObject();
        writer.Key("imgurl");
        String(writer, absolute(notice.imgurl));
        writer.Key("linkurl");
        String(writer, notice.linkurl);
        writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();
    return Json(buffer);
}

HttpResponse WebServices::advertisement() {
    // Without a stored advertisement the answer points to the gradient that serverImage() provides
    // under this name, with an empty link. The count below is therefore always 1.
    const WebLink ad = m_accounts.advertisement().value_or(WebLink{"/images/ad.png", ""});
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writer.Key("count");
    writer.Int(1);
    writer.Key("data");
    // Here "data" is a single object, unlike the array in the notice list.
    writer.StartObject();
    writer.Key("linkurl");
    String(writer, ad.linkurl);
    writer.Key("imgurl");
    String(writer, absolute(ad.imgurl));
    writer.EndObject();
    writer.EndObject();
    return Json(buffer);
}

HttpResponse WebServices::banners() {
    // No banners yet: an empty list in both shapes the lobby reads.
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writer.Key("count");
    writer.Int(0);
    writer.Key("data");
    writer.StartArray();
    writer.EndArray();
    writer.Key("bigbanner");
    writer.StartObject();
    writer.Key("count");
    writer.Int(0);
    writer.Key("data");
    writer.StartArray();
    writer.EndArray();
    writer.EndObject();
    // This member holds two fixed index numbers rather than a count and a list.
    writer.Key("smallbanner");
    writer.StartObject();
    writer.Key("idx_1");
    writer.Int(1);
    writer.Key("idx_2");
    writer.Int(2);
    writer.EndObject();
    writer.EndObject();
    return Json(buffer);
}

// Settles the outcome first and writes "result" afterwards, because a found account still counts
// as missing when no temporary password can be made. A missing or malformed number, a refused
// lookup and an unknown number all give the same answer, "0" without further members.
HttpResponse WebServices::checkPassword(const HttpRequest& request) {
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    int64_t phone = 0;
    auto ph = request.query.find(QUERY_CHECK_PWD_PHONE);
    std::optional<Account> account;
    if (ph != request.query.end() && ParsePhoneNumber(ph->second, phone)) {
        // The limit is asked before the store, so a refused lookup never searches for the account.
        // Malformed numbers do not get this far and are not passed to the limiter.
        if (m_recovery.admitLookup(phone, request.peer))
            account = m_accounts.findByPhone(phone);
        else
            mp::log(
                "forgotten-account lookup from %s: too many lookups of this number or from this address; "
                "answered as no account",
                request.peer.c_str());
    }
    std::string temporary;
    if (account) {
        if (std::optional<std::string> issued = m_recovery.issue(account->userId)) {
            temporary = std::move(*issued);
            mp::log("forgotten-account lookup: user %lld was given a temporary password",
                    static_cast<long long>(account->userId));
        } else {
            mp::log("forgotten-account lookup: the temporary password of user %lld could not be made",
                    static_cast<long long>(account->userId));
            // Clearing the account turns the answer into "0", so the client is never told of
            // success without a password to use.
            account.reset();
        }
    } else {
        mp::log("forgotten-account lookup: no account for the number asked");
    }
    writer.Key("result");
    // The result is a JSON string, "1" or "0", not a number.
    writer.String(account ? "1" : "0");
    if (account) {
        writer.Key("email");
        String(writer, account->email);
        writer.Key("pwd");
        String(writer, temporary);
    }
    writer.EndObject();
    return Json(buffer);
}

// A malformed name gives 404, but a well-formed one always gets a picture. The default is sent
// when no folder is configured, when the file cannot be opened and when it is empty. The parsed
// numbers are not used further: the file is opened under the name as requested.
HttpResponse WebServices::profilePhoto(const std::string& name) {
    int64_t userId = 0;
    int slot = 0;
    if (!ParseProfilePhotoName(name, userId, slot)) return NotFound();
    if (!m_settings.photoFolder.empty()) {
        // The name was checked to be "p_<digits>_<1..3>.png", so it cannot leave the folder.
        std::ifstream in(m_settings.photoFolder + "/" + name, std::ios::binary);
        if (in) {
            std::ostringstream bytes;
            bytes << in.rdbuf();
            if (!bytes.str().empty()) return Png(bytes.str());
        }
    }
    return Png(m_strDefaultPhoto);
}

// Matches whole names against the pictures held in memory and never touches the disk.
HttpResponse WebServices::serverImage(const std::string& name) {
    if (name == "ad.png") return Png(m_strAdImage);
    if (name == "notice.png") return Png(m_strNoticeImage);
    if (name == "userphoto_default.png") return Png(m_strDefaultPhoto);
    return NotFound();
}

}  // namespace devserver
