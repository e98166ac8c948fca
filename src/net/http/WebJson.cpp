#include "net/http/WebJson.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "engine/base/Log.h"

namespace {

using rapidjson::Value;

// Parses a whole body; false (with a log line naming the service) when it is not a JSON object.
bool parseObject(const std::string& body, rapidjson::Document& doc, const char* what) {
    // Iterative parsing: a deeply nested answer cannot exhaust the stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(body.data(), body.size());
    if (doc.HasParseError()) {
        mp::log("%s: not JSON (%s at %zu)", what, rapidjson::GetParseError_En(doc.GetParseError()),
                doc.GetErrorOffset());
        return false;
    }
    if (!doc.IsObject()) {
        mp::log("%s: answer is not an object", what);
        return false;
    }
    return true;
}

const Value* member(const Value& object, const char* name) {
    if (!object.IsObject()) return nullptr;
    auto it = object.FindMember(name);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

bool readString(const Value& object, const char* name, std::string& out, const char* what) {
    const Value* v = member(object, name);
    if (!v || !v->IsString()) {
        mp::log("%s: \"%s\" missing or not a text", what, name);
        return false;
    }
    out.assign(v->GetString(), v->GetStringLength());
    return true;
}

bool readInt(const Value& object, const char* name, int& out, const char* what) {
    const Value* v = member(object, name);
    if (!v || !v->IsInt()) {
        mp::log("%s: \"%s\" missing or not an integer", what, name);
        return false;
    }
    out = v->GetInt();
    return true;
}

// "count" and "data" of a list; `count` must lie within the array.
bool readList(const Value& object, const Value*& data, int& count, const char* what) {
    if (!readInt(object, "count", count, what)) return false;
    data = member(object, "data");
    if (!data || !data->IsArray()) {
        mp::log("%s: \"data\" missing or not a list", what);
        return false;
    }
    if (count < 0 || static_cast<rapidjson::SizeType>(count) > data->Size()) {
        mp::log("%s: count %d does not match %u entries", what, count, data->Size());
        return false;
    }
    return true;
}

bool readNotice(const Value& entry, stNoticeData& out, const char* what) {
    return readString(entry, "imgurl", out.imgurl, what) && readString(entry, "linkurl", out.linkurl, what);
}

}  // namespace

bool ParseNoticeList(const std::string& body, std::vector<stNoticeData>& out) {
    const char* what = "notice list";
    rapidjson::Document doc;
    if (!parseObject(body, doc, what)) return false;
    const Value* data = nullptr;
    int count = 0;
    if (!readList(doc, data, count, what)) return false;
    std::vector<stNoticeData> list(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        if (!readNotice((*data)[static_cast<rapidjson::SizeType>(i)], list[static_cast<size_t>(i)], what)) return false;
    out = std::move(list);
    return true;
}

bool ParseAdvertise(const std::string& body, stNoticeData& out, bool& hasAdvertise) {
    const char* what = "exit advertisement";
    rapidjson::Document doc;
    if (!parseObject(body, doc, what)) return false;
    int count = 0;
    if (!readInt(doc, "count", count, what)) return false;
    if (count <= 0) {
        hasAdvertise = false;
        return true;
    }
    const Value* data = member(doc, "data");
    stNoticeData ad;
    if (!data || !data->IsObject()) {
        mp::log("%s: \"data\" missing or not an object", what);
        return false;
    }
    if (!readNotice(*data, ad, what)) return false;
    out = std::move(ad);
    hasAdvertise = true;
    return true;
}

bool ParseBannerList(const std::string& body, stBannerList& out) {
    const char* what = "banners";
    rapidjson::Document doc;
    if (!parseObject(body, doc, what)) return false;
    const Value* list = member(doc, "bigbanner");
    if (!list) list = &doc;
    if (!list->IsObject()) {
        mp::log("%s: \"bigbanner\" is not an object", what);
        return false;
    }
    const Value* data = nullptr;
    int count = 0;
    if (!readList(*list, data, count, what)) return false;

    stBannerList result;
    for (int i = 0; i < count; ++i) {
        const Value& entry = (*data)[static_cast<rapidjson::SizeType>(i)];
        stBannerData banner;
        if (!readString(entry, "imgurl", banner.imgurl, what) || !readString(entry, "linkurl", banner.linkurl, what))
            return false;
        // The texts are optional, but when present they must be texts.
        for (auto [name, field] : {std::pair{"ment", &banner.ment}, std::pair{"subment", &banner.subment}})
            if (member(entry, name) && !readString(entry, name, *field, what)) return false;
        result.banners.push_back(std::move(banner));
    }
    if (const Value* small = member(doc, "smallbanner")) {
        if (!readInt(*small, "idx_1", result.idx1, what) || !readInt(*small, "idx_2", result.idx2, what)) return false;
    }
    out = std::move(result);
    return true;
}

bool ParseForgottenAccount(const std::string& body, stForgottenAccount& out) {
    const char* what = "forgotten account";
    rapidjson::Document doc;
    if (!parseObject(body, doc, what)) return false;
    std::string result;
    if (!readString(doc, "result", result, what)) return false;
    stForgottenAccount account;
    account.found = result == "1";
    if (account.found && (!readString(doc, "email", account.email, what) || !readString(doc, "pwd", account.pwd, what)))
        return false;
    out = std::move(account);
    return true;
}

bool IsSwitchOn(const std::string& body) { return !body.empty() && body[0] == 'Y'; }
