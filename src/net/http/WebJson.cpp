#include "net/http/WebJson.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <cstdint>
#include <vector>

#include "engine/base/Log.h"

namespace {

using rapidjson::Value;

// Deeper documents are refused: no answer of the web services nests more than three levels.
constexpr size_t kMaxDepth = 64;

// Builds the document from the reader's events with a stack of its own. rapidjson's own
// document builder (and its iterative reader) keep their stacks in a buffer that starts as a
// null pointer and add the first push's size to it, which is undefined behaviour; here the
// reader parses in place from an owned copy of the body, recursively with a bounded depth,
// so neither of its stacks is ever used, and the values are kept in a std::vector.
class DocumentBuilder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, DocumentBuilder> {
public:
    explicit DocumentBuilder(rapidjson::Document::AllocatorType& allocator) : m_allocator(allocator) {}

    bool Null() { return add(Value()); }
    bool Bool(bool b) { return add(Value(b)); }
    bool Int(int i) { return add(Value(i)); }
    bool Uint(unsigned u) { return add(Value(u)); }
    bool Int64(int64_t i) { return add(Value(i)); }
    bool Uint64(uint64_t u) { return add(Value(u)); }
    bool Double(double d) { return add(Value(d)); }
    bool String(const char* text, rapidjson::SizeType length, bool) { return add(Value(text, length, m_allocator)); }
    bool Key(const char* text, rapidjson::SizeType length, bool copy) { return String(text, length, copy); }
    bool StartObject() { return open(); }
    bool StartArray() { return open(); }
    bool EndObject(rapidjson::SizeType members) {
        Value object(rapidjson::kObjectType);
        const size_t first = m_values.size() - 2 * static_cast<size_t>(members);
        for (size_t i = first; i < m_values.size(); i += 2) object.AddMember(m_values[i], m_values[i + 1], m_allocator);
        return close(first, std::move(object));
    }
    bool EndArray(rapidjson::SizeType elements) {
        Value array(rapidjson::kArrayType);
        const size_t first = m_values.size() - static_cast<size_t>(elements);
        array.Reserve(elements, m_allocator);
        for (size_t i = first; i < m_values.size(); ++i) array.PushBack(m_values[i], m_allocator);
        return close(first, std::move(array));
    }

    // The root value, once the reader finished without error.
    Value takeRoot() { return m_values.empty() ? Value() : std::move(m_values.back()); }

private:
    bool add(Value value) {
        m_values.push_back(std::move(value));
        return true;
    }
    bool open() {
        if (++m_nDepth > kMaxDepth) return false;  // ends the parse with an error
        return true;
    }
    bool close(size_t first, Value container) {
        --m_nDepth;
        m_values.erase(m_values.begin() + static_cast<std::ptrdiff_t>(first), m_values.end());
        return add(std::move(container));
    }

    rapidjson::Document::AllocatorType& m_allocator;
    std::vector<Value> m_values;
    size_t m_nDepth = 0;
};

// Parses a whole body; false (with a log line naming the service) when it is not a JSON object.
bool parseObject(const std::string& body, rapidjson::Document& doc, const char* what) {
    std::vector<char> text(body.begin(), body.end());
    text.push_back('\0');  // the in-place stream ends at the first zero
    rapidjson::InsituStringStream stream(text.data());
    DocumentBuilder builder(doc.GetAllocator());
    rapidjson::Reader reader;
    const rapidjson::ParseResult result = reader.Parse<rapidjson::kParseInsituFlag>(stream, builder);
    if (result.IsError()) {
        mp::log("%s: not JSON (%s at %zu)", what, rapidjson::GetParseError_En(result.Code()), result.Offset());
        return false;
    }
    static_cast<Value&>(doc) = builder.takeRoot();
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
