/*
 * Serves the photo requests of the web service: storing profile and album photos, deleting album
 * files and sending album photos back. handle picks the route by path and Func, and uploads and
 * deletions must pass fromOwner before they touch anything. An upload is unpacked from its form,
 * decoded and encoded again as PNG, so the bytes sent are not what is stored. Album photos live
 * both as a database row and as two files; the row decides the index in the file names and whether
 * a photo may be served or its files removed.
 */
#include "server/PhotoUpload.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/resources/Image.h"
#include "net/http/WebServices.h"
#include "server/HomeStore.h"

namespace devserver {

namespace {

HttpResponse Status(int status, const char* text) {
    HttpResponse response;
    response.status = status;
    response.body = text;
    return response;
}

// The length limit makes the later conversions fit: 18 digits always fit an int64 and 9 digits, at
// most 999,999,999, an int32. Signs and spaces are refused, so std::stoll and std::stol cannot
// throw on text that passed.
bool Digits(const std::string& text, size_t maxLength) {
    if (text.empty() || text.size() > maxLength) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// A missing key reads as an empty text, which Digits refuses, so callers need no separate test for
// it.
std::string QueryValue(const HttpRequest& request, const char* key) {
    auto it = request.query.find(key);
    return it == request.query.end() ? std::string() : it->second;
}

// Writes `png` to `path` through a temporary file, so a reader never sees half a photo.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& png) {
    const std::string temporary = path + ".part";
    {
        // The inner block closes the stream before the rename below gives the file its final name.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        if (!out) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// The image scaled down (each pixel the average of the source pixels it covers) so that its
// larger side is at most `side`; a smaller image is kept as it is.
mp::Image Thumbnail(const mp::Image& source, int side) {
    const int larger = std::max(source.width, source.height);
    if (larger <= side) return source;
    mp::Image thumb;
    // The larger side becomes `side` and the other follows in proportion: 1000x500 with side 100
    // gives 100x50. For 1000x4 the height would round down to 0, so at least one pixel is kept.
    thumb.width = std::max(1, source.width * side / larger);
    thumb.height = std::max(1, source.height * side / larger);
    thumb.rgba.assign(static_cast<size_t>(thumb.width) * static_cast<size_t>(thumb.height) * 4, 0);
    for (int y = 0; y < thumb.height; ++y) {
        // Each thumbnail row covers the source rows from y0 up to but not including y1. With 10
        // source rows and 4 thumbnail rows the spans are 0-2, 2-5, 5-7 and 7-10, which leave no
        // gap and do not overlap. The `y0 + 1` minimum keeps the pixel count above zero for the
        // division below.
        const int y0 = y * source.height / thumb.height;
        const int y1 = std::max(y0 + 1, (y + 1) * source.height / thumb.height);
        for (int x = 0; x < thumb.width; ++x) {
            const int x0 = x * source.width / thumb.width;
            const int x1 = std::max(x0 + 1, (x + 1) * source.width / thumb.width);
            uint64_t sums[4] = {};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx)
                    for (size_t c = 0; c < 4; ++c)
                        sums[c] += source.rgba[(static_cast<size_t>(sy) * static_cast<size_t>(source.width) +
                                                static_cast<size_t>(sx)) *
                                                   4 +
                                               c];
            const uint64_t count = static_cast<uint64_t>(y1 - y0) * static_cast<uint64_t>(x1 - x0);
            // The integer division drops the fraction, and since each sample is at most 255 the
            // average fits a byte.
            for (size_t c = 0; c < 4; ++c)
                thumb.rgba[(static_cast<size_t>(y) * static_cast<size_t>(thumb.width) + static_cast<size_t>(x)) * 4 +
                           c] = static_cast<uint8_t>(sums[c] / count);
        }
    }
    return thumb;
}

// The album's file names as the client asks for them ("<uid>_<idx>.png", "<uid>_<idx>_s.png").
std::string AlbumName(long long userId, int32_t photoIdx, bool thumbnail) {
    return std::to_string(userId) + "_" + std::to_string(photoIdx) + (thumbnail ? "_s.png" : ".png");
}

// "<uid>_<idx>.png" or "<uid>_<idx>_s.png" with plain decimal numbers.
bool ParseAlbumName(const std::string& name, int64_t& userId, int32_t& photoIdx) {
    const std::string png = ".png";
    // The `<=` also refuses a bare ".png", which has no stem to split.
    if (name.size() <= png.size() || name.compare(name.size() - png.size(), png.size(), png) != 0) return false;
    std::string stem = name.substr(0, name.size() - png.size());
    // Both forms give the same numbers: "7_3.png" and "7_3_s.png" are user 7, photo 3, since one
    // row stands for both files. A further underscore, as in "7_3_4.png", leaves "3_4" as the
    // index, and Digits refuses it.
    if (stem.size() > 2 && stem.compare(stem.size() - 2, 2, "_s") == 0) stem.resize(stem.size() - 2);
    const size_t underscore = stem.find('_');
    if (underscore == std::string::npos) return false;
    const std::string user = stem.substr(0, underscore);
    const std::string index = stem.substr(underscore + 1);
    if (!Digits(user, 18) || !Digits(index, 9)) return false;
    userId = std::stoll(user);
    photoIdx = static_cast<int32_t>(std::stol(index));
    // Indexes start at 1; upload treats a 0 from AddPhoto as failure.
    return photoIdx > 0;
}

}  // namespace

PhotoUpload::PhotoUpload(SessionRegistry& sessions, AccountStore& accounts, std::string photoFolder, EpochClock clock)
    : m_sessions(sessions),
      m_accounts(accounts),
      m_strFolder(std::move(photoFolder)),
      m_clock(OrWallClock(std::move(clock))) {}

// The upload path must match whole, while an album path only has to begin with the photo prefix,
// the file name being what follows it.
bool PhotoUpload::Handles(const HttpRequest& request) {
    const std::string album = IMAGE_PATH_PHOTO;
    return request.path == IMAGE_PATH_UPLOAD || request.path.compare(0, album.size(), album) == 0;
}

// Reads only the first part of the form, which must be the `uploadfile` field. With boundary "abc"
// the body has to start with "--abc" and a line break; the file runs from after the first blank
// line to the line break before the next "--abc". `bytes` is written only on success.
bool PhotoUpload::ExtractFilePart(const std::string& body, const std::string& contentType, std::string& bytes) {
    const std::string key = "boundary=";
    const size_t at = contentType.find(key);
    // 19 is the length of "multipart/form-data", so the type must begin with exactly that text.
    if (contentType.compare(0, 19, "multipart/form-data") != 0 || at == std::string::npos) return false;
    std::string boundary = contentType.substr(at + key.size());
    // Other parameters may follow the boundary after a semicolon and are not part of it.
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

// The user id in the query is only a claim. It is accepted when the session registry has a peer
// for that user and it equals the peer of this request, so a user without a session is refused as
// well.
bool PhotoUpload::fromOwner(const HttpRequest& request, long long userId, const char* what) {
    const std::optional<std::string> peer = m_sessions.peerOf(userId);
    if (peer && *peer == request.peer) return true;
    mp::log("%s for user %lld from %s refused: no game session of that user there", what, userId, request.peer.c_str());
    return false;
}

HttpResponse PhotoUpload::handle(const HttpRequest& request) {
    // Any path other than the upload path is taken as an album path, so call this only for
    // requests Handles accepted; the substr relies on the prefix being there.
    if (request.path != IMAGE_PATH_UPLOAD) {
        if (request.method != "GET") return Status(405, "GET only");
        return albumPhoto(request.path.substr(std::string(IMAGE_PATH_PHOTO).size()));
    }
    const std::string user = QueryValue(request, QUERY_USER_ID);
    const std::string func = QueryValue(request, QUERY_FUNC);
    if (!Digits(user, 18)) {
        mp::log("photo service: a request with a bad userid refused");
        return Status(400, "userid must be a decimal number");
    }
    const long long userId = std::stoll(user);
    // Deletion comes as a GET with the photo's index in the query, while both kinds of upload must
    // be POST, so it is split off before the POST check.
    if (func == "DelPhoto") {
        if (request.method != "GET") return Status(405, "GET only");
        return deletePhoto(request, userId);
    }
    if (request.method != "POST") return Status(405, "POST only");
    if (func != "UpProfile" && func != "UpPhoto") {
        mp::log("photo service: Func of user %lld refused", userId);
        return Status(400, "Func must be UpProfile, UpPhoto or DelPhoto");
    }
    return upload(request, userId, func);
}

HttpResponse PhotoUpload::upload(const HttpRequest& request, long long userId, const std::string& func) {
    const bool profile = func == "UpProfile";
    const std::string type = QueryValue(request, QUERY_PHOTO_TYPE);
    // Only a profile photo needs a type. It becomes part of the file name, so it is held to a
    // single digit from 1 to 3.
    if (profile && (!Digits(type, 1) || type[0] < '1' || type[0] > '3')) {
        mp::log("photo upload of user %lld refused: PhotoType must be 1..3", userId);
        return Status(400, "PhotoType 1..3 is needed");
    }
    // Checked before the form is unpacked and the image decoded, so a refused request costs
    // neither.
    if (!fromOwner(request, userId, "photo upload")) return Status(403, "no session");
    std::string bytes;
    const auto contentType = request.headers.find("content-type");
    if (contentType == request.headers.end() || !ExtractFilePart(request.body, contentType->second, bytes)) {
        mp::log("photo upload of user %lld refused: not the upload form", userId);
        return Status(400, "not the upload form");
    }
    if (bytes.size() > kMaxPhotoBytes) {
        mp::log("photo upload of user %lld refused: %zu bytes", userId, bytes.size());
        return Status(413, "too large");
    }
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    // The format is judged from the bytes themselves, not from what the form declares, and only
    // PNG and JPEG go on to the decoder.
    const mp::ImageFormat format = mp::detectImageFormat(data, bytes.size());
    std::optional<mp::Image> image;
    if (format == mp::ImageFormat::Png || format == mp::ImageFormat::Jpeg) image = mp::decodeImage(data, bytes.size());
    if (!image) {
        mp::log("photo upload of user %lld refused: not a PNG or JPEG image", userId);
        return Status(400, "not a PNG or JPEG image");
    }
    if (profile) {
        // The name the profile photo address serves (ParseProfilePhotoName reads it back).
        const std::string name = "p_" + std::to_string(userId) + "_" + type + ".png";
        // A profile photo has no database row. Its name depends only on user and type, as in
        // "p_7_2.png", so a new upload replaces the one before it.
        if (!WriteFile(m_strFolder + "/" + name, mp::encodePng(*image))) return Status(500, "cannot store the photo");
        mp::log("profile photo %s stored (%dx%d)", name.c_str(), image->width, image->height);
        return Status(200, "OK");
    }
    // The row and both files, or nothing: the files are written inside the transaction, which
    // rolls back when they cannot be.
    const std::vector<uint8_t> full = mp::encodePng(*image);
    // Both encodings are finished before the transaction begins, so it is not held open for that
    // work.
    const std::vector<uint8_t> thumb = mp::encodePng(Thumbnail(*image, kThumbnailSide));
    int32_t photoIdx = 0;
    const int64_t now = m_clock();
    const bool stored = m_accounts.transact([&](SqliteDatabase& db) {
        // The row comes first because its index names both files.
        photoIdx = AddPhoto(db, userId, now);
        if (photoIdx == 0) return false;
        const std::string base = m_strFolder + "/" + AlbumName(userId, photoIdx, false);
        const std::string small = m_strFolder + "/" + AlbumName(userId, photoIdx, true);
        // The thumbnail is tried only after the full photo was written. If either fails, both
        // names are removed, so a full photo without its thumbnail does not stay behind when the
        // row is rolled back.
        if (WriteFile(base, full) && WriteFile(small, thumb)) return true;
        std::remove(base.c_str());
        std::remove(small.c_str());
        return false;
    });
    if (!stored) return Status(500, "cannot store the photo");
    mp::log("album photo %d of user %lld stored (%dx%d)", photoIdx, userId, image->width, image->height);
    return Status(200, "OK");
}

HttpResponse PhotoUpload::deletePhoto(const HttpRequest& request, long long userId) {
    const std::string index = QueryValue(request, QUERY_PHOTO_INDEX);
    if (!Digits(index, 9)) {
        mp::log("photo deletion of user %lld refused: IDX must be a decimal number", userId);
        return Status(400, "IDX must be a decimal number");
    }
    if (!fromOwner(request, userId, "photo deletion")) return Status(403, "no session");
    const auto photoIdx = static_cast<int32_t>(std::stol(index));
    PhotoState state;
    m_accounts.transact([&](SqliteDatabase& db) {
        state = PhotoOf(db, userId, photoIdx);
        return true;
    });
    // Deletion has two steps: the row must already be marked deleted, and only then are the files
    // removed here. A photo still in use, or one of another user, gets 404 and keeps its files.
    if (!state.exists || !state.deleted) {
        mp::log("photo deletion of user %lld refused: photo %d is not one of theirs deleted by the social server",
                userId, photoIdx);
        return Status(404, "no deleted photo of that user");
    }
    // The row stays as it is and the results of the removals are not looked at, so repeating the
    // request answers 200 again even though the files are gone.
    std::remove((m_strFolder + "/" + AlbumName(userId, photoIdx, false)).c_str());
    std::remove((m_strFolder + "/" + AlbumName(userId, photoIdx, true)).c_str());
    mp::log("album photo %d of user %lld removed", photoIdx, userId);
    return Status(200, "OK");
}

HttpResponse PhotoUpload::albumPhoto(const std::string& name) {
    int64_t userId = 0;
    int32_t photoIdx = 0;
    if (!ParseAlbumName(name, userId, photoIdx)) return Status(404, "not found");
    PhotoState state;
    m_accounts.transact([&](SqliteDatabase& db) {
        state = PhotoOf(db, userId, photoIdx);
        return true;
    });
    // The row is asked before the file, so a photo stops being served once it is marked deleted,
    // even while its files are still on disk.
    if (!state.exists || state.deleted) return Status(404, "not found");
    // The name was checked to be digits, "_" and ".png", so it cannot leave the folder.
    std::ifstream in(m_strFolder + "/" + name, std::ios::binary);
    if (!in) return Status(404, "not found");
    std::ostringstream bytes;
    bytes << in.rdbuf();
    HttpResponse response;
    response.contentType = "image/png";
    response.body = bytes.str();
    return response;
}

}  // namespace devserver
