/*
 * Parses a JSON text by recursive descent into a tree of Json nodes that own their strings, so the
 * input need not outlive the call. JsonReader::parse is the way in: it reads one value, lets
 * value() call itself for nested arrays and objects, and then insists that nothing but whitespace
 * is left. The methods share one position, which moves forward through the text. Errors are
 * reported by exceptions, and no partial tree is returned.
 */
#pragma once
// A small JSON reader for comparing dumps in tests: objects keep their members in order (and
// duplicate names), numbers keep their text.
#include "core/store/dbf/codepage.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wz::test {

// kind says which members mean something: b, num with str, str alone, items, or keys with values.
// The others keep their defaults, so they must not be read without looking at kind first.
struct Json {
    enum class Kind { Null, Bool, Number, String, Array, Object } kind = Kind::Null;
    bool b = false;
    double num = 0;
    std::string str; // string value, or the number's text
    std::vector<Json> items;
    // Object members in order, as two parallel lists (a vector of pairs of an incomplete
    // type is not allowed by every standard library).
    std::vector<std::string> keys;
    // values[i] belongs to keys[i], so both lists must grow together; find relies on their equal
    // length.
    std::vector<Json> values;

    // With duplicate names the first one wins; later ones can be reached through keys and values.
    // The pointer refers into values and becomes invalid when that list changes or the node goes
    // away.
    const Json* find(std::string_view name) const {
        for (size_t i = 0; i < keys.size(); ++i)
            if (keys[i] == name) return &values[i];
        return nullptr;
    }
    const Json& at(std::string_view name) const {
        const Json* j = find(name);
        if (!j) throw std::runtime_error("no member " + std::string(name));
        return *j;
    }
};

class JsonReader {
public:
    static Json parse(std::string_view s) {
        JsonReader r(s);
        Json j = r.value();
        r.ws();
        if (r.i_ != s.size()) throw std::runtime_error("trailing text in JSON");
        return j;
    }

private:
    explicit JsonReader(std::string_view s) : s_(s) {}
    std::string_view s_;
    size_t i_ = 0;

    void ws() {
        while (i_ < s_.size() &&
               (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\r' || s_[i_] == '\t'))
            ++i_;
    }
    // Skips whitespace and returns the next character without consuming it, so callers advance i_
    // themselves. The end of the text throws here, which spares them a check of their own.
    char peek() {
        ws();
        if (i_ >= s_.size()) throw std::runtime_error("JSON ends early");
        return s_[i_];
    }
    void expect(char c) {
        if (peek() != c) throw std::runtime_error(std::string("JSON: expected ") + c);
        ++i_;
    }
    unsigned hex4() {
        if (i_ + 4 > s_.size()) throw std::runtime_error("JSON: bad \\u escape");
        unsigned v = std::stoul(std::string(s_.substr(i_, 4)), nullptr, 16);
        i_ += 4;
        return v;
    }
    // Whitespace is skipped before the opening quote but not after it: the loop takes characters
    // directly instead of through peek, so blanks inside the string survive.
    std::string string() {
        expect('"');
        std::string out;
        while (true) {
            if (i_ >= s_.size()) throw std::runtime_error("JSON: open string");
            char c = s_[i_++];
            if (c == '"') return out;
            if (c != '\\') {
                out += c;
                continue;
            }
            char e = s_[i_++];
            switch (e) {
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'u': {
                unsigned cp = hex4();
                if (cp >= 0xD800 && cp < 0xDC00 && s_.substr(i_, 2) == "\\u") {
                    i_ += 2;
                    unsigned lo = hex4();
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                }
                store::appendUtf8(cp, out);
                break;
            }
            default:
                // Covers the quote, the backslash and the slash, which stand for themselves after
                // a backslash.
                out += e;
            }
        }
    }
    Json value() {
        Json j;
        char c = peek();
        if (c == '{') {
            j.kind = Json::Kind::Object;
            ++i_;
            // The empty object is handled before the loop, which expects a member on each pass. So
            // a comma right before the closing brace is an error, since string() then finds no
            // quote.
            if (peek() == '}') return ++i_, j;
            while (true) {
                std::string k = string();
                expect(':');
                Json v = value();
                j.keys.push_back(std::move(k));
                j.values.push_back(std::move(v));
                if (peek() == ',') {
                    ++i_;
                    continue;
                }
                expect('}');
                return j;
            }
        }
        if (c == '[') {
            j.kind = Json::Kind::Array;
            ++i_;
            if (peek() == ']') return ++i_, j;
            while (true) {
                j.items.push_back(value());
                if (peek() == ',') {
                    ++i_;
                    continue;
                }
                expect(']');
                return j;
            }
        }
        if (c == '"') {
            j.kind = Json::Kind::String;
            j.str = string();
            return j;
        }
        auto word = [&](std::string_view w) {
            if (s_.substr(i_, w.size()) != w) throw std::runtime_error("JSON: bad literal");
            i_ += w.size();
        };
        if (c == 't') return word("true"), j.kind = Json::Kind::Bool, j.b = true, j;
        if (c == 'f') return word("false"), j.kind = Json::Kind::Bool, j;
        if (c == 'n') return word("null"), j;
        // NaN is not part of JSON but is accepted as a number; its text is in str while num stays
        // 0.
        if (c == 'N') return word("NaN"), j.kind = Json::Kind::Number, j.str = "NaN", j;
        size_t start = i_;
        while (i_ < s_.size() &&
               std::string_view("+-0123456789.eE").find(s_[i_]) != std::string_view::npos)
            ++i_;
        if (start == i_) throw std::runtime_error("JSON: unexpected character");
        j.kind = Json::Kind::Number;
        // Keeping the text lets a comparison tell 1.50 from 1.5, which are the same once converted
        // to double.
        j.str = std::string(s_.substr(start, i_ - start));
        j.num = std::stod(j.str);
        return j;
    }
};

} // namespace wz::test
