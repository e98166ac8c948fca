#include "server/PhotoUpload.h"

#include <cstdio>
#include <fstream>

#include "engine/base/Log.h"
#include "engine/resources/Image.h"
#include "net/http/WebServices.h"

namespace devserver {

namespace {

HttpResponse Status(int status, const char* text) {
    HttpResponse response;
    response.status = status;
    response.body = text;
    return response;
}

bool Digits(const std::string& text, size_t maxLength) {
    if (text.empty() || text.size() > maxLength) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

std::string QueryValue(const HttpRequest& request, const char* key) {
    auto it = request.query.find(key);
    return it == request.query.end() ? std::string() : it->second;
}

}  // namespace

PhotoUpload::PhotoUpload(SessionRegistry& sessions, std::string photoFolder)
    : m_sessions(sessions), m_strFolder(std::move(photoFolder)) {}

bool PhotoUpload::Handles(const HttpRequest& request) { return request.path == IMAGE_PATH_UPLOAD; }

bool PhotoUpload::ExtractFilePart(const std::string& body, const std::string& contentType, std::string& bytes) {
    const std::string key = "boundary=";
    const size_t at = contentType.find(key);
    if (contentType.compare(0, 19, "multipart/form-data") != 0 || at == std::string::npos) return false;
    std::string boundary = contentType.substr(at + key.size());
    if (const size_t end = boundary.find(';'); end != std::string::npos) boundary.resize(end);
    if (boundary.empty()) return false;
    const std::string opening = "--" + boundary + "\r\n";
    if (body.compare(0, opening.size(), opening) != 0) return false;
    const size_t headEnd = body.find("\r\n\r\n", opening.size());
    if (headEnd == std::string::npos) return false;
    const std::string head = body.substr(opening.size(), headEnd - opening.size());
    if (head.find("name=\"uploadfile\"") == std::string::npos) return false;
    const size_t start = headEnd + 4;
    const size_t close = body.find("\r\n--" + boundary, start);
    if (close == std::string::npos) return false;
    bytes = body.substr(start, close - start);
    return true;
}

HttpResponse PhotoUpload::handle(const HttpRequest& request) {
    if (request.method != "POST") return Status(405, "POST only");
    const std::string user = QueryValue(request, QUERY_USER_ID);
    const std::string func = QueryValue(request, QUERY_FUNC);
    const std::string type = QueryValue(request, QUERY_PHOTO_TYPE);
    if (func != "UpProfile" || !Digits(user, 18) || !Digits(type, 1) || type[0] < '1' || type[0] > '3')
        return Status(400, "userid, Func=UpProfile and PhotoType 1..3 are needed");
    const long long userId = std::stoll(user);
    const std::optional<std::string> peer = m_sessions.peerOf(userId);
    if (!peer || *peer != request.peer) {
        mp::log("photo upload for user %lld from %s refused: no game session of that user there", userId,
                request.peer.c_str());
        return Status(403, "no session");
    }
    std::string bytes;
    const auto contentType = request.headers.find("content-type");
    if (contentType == request.headers.end() || !ExtractFilePart(request.body, contentType->second, bytes))
        return Status(400, "not the upload form");
    if (bytes.size() > kMaxPhotoBytes) return Status(413, "too large");
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const mp::ImageFormat format = mp::detectImageFormat(data, bytes.size());
    std::optional<mp::Image> image;
    if (format == mp::ImageFormat::Png || format == mp::ImageFormat::Jpeg) image = mp::decodeImage(data, bytes.size());
    if (!image) return Status(400, "not a PNG or JPEG image");
    const std::vector<uint8_t> png = mp::encodePng(*image);
    // The name the profile photo address serves (ParseProfilePhotoName reads it back).
    const std::string name = "p_" + std::to_string(userId) + "_" + type + ".png";
    const std::string path = m_strFolder + "/" + name;
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        if (!out) {
            std::remove(temporary.c_str());
            return Status(500, "cannot store the photo");
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return Status(500, "cannot store the photo");
    }
    mp::log("profile photo %s stored (%dx%d)", name.c_str(), image->width, image->height);
    return Status(200, "OK");
}

}  // namespace devserver
