#pragma once
// Property lists in their XML form: the sprite-sheet files and anything else written as
// <plist><dict>...</dict></plist>.
//
// The reader is strict: unknown elements, unbalanced tags, bad numbers, text outside a
// value, or nesting deeper than kMaxPlistDepth are errors. Safe on any thread.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Types.h"

namespace mp {

class PlistValue {
public:
    enum class Kind { String, Integer, Real, Bool, Date, Data, Array, Dict };
    using Array = std::vector<PlistValue>;
    using Dict = std::map<std::string, PlistValue>;

    PlistValue() = default;
    static PlistValue string(std::string s, Kind kind = Kind::String);
    static PlistValue integer(int64_t v);
    static PlistValue real(double v);
    static PlistValue boolean(bool v);
    static PlistValue array(Array items);
    static PlistValue dict(Dict items);

    Kind kind() const { return kind_; }
    bool isDict() const { return kind_ == Kind::Dict; }
    bool isArray() const { return kind_ == Kind::Array; }
    bool isString() const { return kind_ == Kind::String; }
    bool isNumber() const { return kind_ == Kind::Integer || kind_ == Kind::Real; }
    bool isBool() const { return kind_ == Kind::Bool; }

    // Text of a string, date or (undecoded, base64) data value.
    const std::string& text() const { return text_; }
    double number() const { return kind_ == Kind::Integer ? static_cast<double>(integer_) : real_; }
    int64_t integerValue() const { return integer_; }
    bool boolValue() const { return bool_; }
    const Array& items() const { return array_; }
    const Dict& entries() const { return dict_; }

    // Dictionary member, or nullptr when this is no dictionary or the key is absent.
    const PlistValue* find(const std::string& key) const;

private:
    Kind kind_ = Kind::String;
    std::string text_;
    int64_t integer_ = 0;
    double real_ = 0;
    bool bool_ = false;
    Array array_;
    Dict dict_;
};

constexpr int kMaxPlistDepth = 64;

// The root value, or nullopt with a reason (and the byte offset) in `error`.
std::optional<PlistValue> parsePlist(std::string_view xml, std::string* error = nullptr);

// The geometry strings of sprite sheets: "{x,y}" and "{{x,y},{w,h}}" (spaces allowed).
std::optional<Vec2> parsePlistPoint(std::string_view text);
std::optional<Size> parsePlistSize(std::string_view text);
std::optional<Rect> parsePlistRect(std::string_view text);

}  // namespace mp
